import { useSyncExternalStore } from "react";
import { getUpdateState, subscribeUpdateState, type UpdateState } from "../../host/update";

/** The page's update state; the component re-renders on every change. */
export function useUpdateState(): UpdateState {
  return useSyncExternalStore(subscribeUpdateState, getUpdateState, getUpdateState);
}
