import { useEffect, useState } from "react";
import { AUTH_CHANGED_EVENT } from "../../sync/auth";

/** A number raised on every sign-in change, so panels recompute `aiReadiness`. */
export function useAuthVersion(): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const bump = () => setVersion((v) => v + 1);
    window.addEventListener(AUTH_CHANGED_EVENT, bump);
    return () => window.removeEventListener(AUTH_CHANGED_EVENT, bump);
  }, []);
  return version;
}
