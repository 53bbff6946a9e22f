import { useEffect, useState, type ReactNode } from "react";
import { startLocalStore } from "./boot";

interface Props {
  children?: ReactNode;
  /** What must settle before the shell shows; success or failure alike. */
  start?: () => Promise<unknown>;
}

/** Holds the shell back behind a boot screen until the local store has opened (or fallen back). */
export function BootGate({ children, start = startLocalStore }: Props) {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let live = true;
    const open = () => {
      if (live) setReady(true);
    };
    Promise.resolve()
      .then(start)
      .then(open, open);
    return () => {
      live = false;
    };
  }, [start]);
  if (ready) return <>{children}</>;
  return (
    <div className="app-boot">
      <div className="app-boot-spinner" aria-hidden="true" />
      <div className="app-boot-text">正在加载书架…</div>
    </div>
  );
}
