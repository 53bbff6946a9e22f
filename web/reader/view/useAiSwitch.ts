// The AI switch follows the sign-in state: on when signed in, off when signed out, written when the reader
// opens and whenever the sign-in state changes; while signed in the privacy notice counts as acknowledged.
import { useEffect, useState } from "react";
import { ackPrivacy, setAiEnabled } from "../../ai/engines";
import { AUTH_CHANGED_EVENT, isLoggedIn } from "../../sync";

/** Keeps the switch written and tells whether the user is signed in now. */
export function useAiSwitch(): boolean {
  const [signedIn, setSignedIn] = useState(isLoggedIn);
  useEffect(() => {
    const update = () => {
      const now = isLoggedIn();
      setAiEnabled(now);
      if (now) ackPrivacy();
      setSignedIn(now);
    };
    update();
    window.addEventListener(AUTH_CHANGED_EVENT, update);
    return () => window.removeEventListener(AUTH_CHANGED_EVENT, update);
  }, []);
  return signedIn;
}
