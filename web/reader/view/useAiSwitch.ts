// The AI switch follows the sign-in state: "1" signed in, "0" signed out, written when the reader opens and
// whenever the sign-in state changes; while signed in the privacy notice counts as acknowledged.
import { useEffect, useState } from "react";
import { isLoggedIn } from "../../sync";

export const AUTH_CHANGED_EVENT = "qm-auth-changed";

export function writeAiSwitch(storage: Pick<Storage, "setItem"> | null, signedIn: boolean): void {
  try {
    storage?.setItem("qm.ai.enabled", signedIn ? "1" : "0");
    if (signedIn) storage?.setItem("qm.ai.privacyAck", "1");
  } catch {
    // storage unavailable: the AI tools read the switch as off
  }
}

/** Keeps the switch written and tells whether the user is signed in now. */
export function useAiSwitch(): boolean {
  const [signedIn, setSignedIn] = useState(isLoggedIn);
  useEffect(() => {
    const update = () => {
      const now = isLoggedIn();
      writeAiSwitch(typeof localStorage !== "undefined" ? localStorage : null, now);
      setSignedIn(now);
    };
    update();
    window.addEventListener(AUTH_CHANGED_EVENT, update);
    return () => window.removeEventListener(AUTH_CHANGED_EVENT, update);
  }, []);
  return signedIn;
}
