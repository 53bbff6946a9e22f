// The creator workspace as the shell mounts it: nothing while the workspace state says closed; its screen
// (loaded with the first opening) while open, so an opening made while the reader was shown appears as
// soon as the shell is back.
import { lazy, Suspense } from "react";
import { useCreatorWorkspace } from "./state";

const CreatorWorkspaceView = lazy(() => import("./CreatorWorkspaceView").then((m) => ({ default: m.CreatorWorkspaceView })));

export function CreatorWorkspace() {
  const { open } = useCreatorWorkspace();
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <CreatorWorkspaceView />
    </Suspense>
  );
}
