// The first-start guide: a few cards over the shell until the user skips or finishes them; after that it
// never shows again. Reloading before then starts it over from the first card.
import { useState } from "react";
import { defaultStorage, readText, writeText } from "../../store/localKeys";
import { GUIDE_CARDS } from "./cards";
import "./onboarding.css";

export const ONBOARDING_KEY = "qm.onboarding.v1";

export function Onboarding() {
  const [open, setOpen] = useState(() => readText(defaultStorage(), ONBOARDING_KEY) !== "done");
  const [step, setStep] = useState(0);
  if (!open) return null;

  const card = GUIDE_CARDS[step];
  const last = step === GUIDE_CARDS.length - 1;
  const close = () => {
    writeText(defaultStorage(), ONBOARDING_KEY, "done");
    setOpen(false);
  };

  return (
    <div className="onboard-mask" role="dialog" aria-modal="true" aria-label="首次启动引导" data-testid="onboarding">
      <div className="onboard-card">
        <div className="onboard-dots" aria-hidden="true">
          {GUIDE_CARDS.map((c, i) => (
            <span key={c.title} className={i === step ? "onboard-dot on" : "onboard-dot"} />
          ))}
        </div>
        <h2 className="onboard-title">{card.title}</h2>
        <div className="onboard-body">
          {card.lines.map((line, i) => (
            <p key={i}>{line}</p>
          ))}
        </div>
        <div className="onboard-foot">
          {step > 0 && (
            <button type="button" className="btn ghost" onClick={() => setStep(step - 1)}>
              上一步
            </button>
          )}
          <span className="onboard-spacer" />
          <button type="button" className="btn ghost" onClick={close}>
            跳过
          </button>
          <button type="button" className="btn primary" onClick={last ? close : () => setStep(step + 1)}>
            {card.next}
          </button>
        </div>
      </div>
    </div>
  );
}
