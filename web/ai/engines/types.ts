// The shapes every AI engine and caller share.

/** One engine: the cloud service, the user's own model service, or the local offline engine. */
export interface AiEngine {
  name: string;
  local: boolean;
  summarize(text: string): Promise<string>;
  /** Absent on the local engine. */
  ask?(system: string, user: string): Promise<string>;
  /** Absent on the local engine; `onDelta` receives each new piece of the answer. */
  askStream?(system: string, user: string, onDelta: (piece: string) => void): Promise<string>;
}

export type AiReadiness = { ready: true; via: "cloud" | "external"; reason?: undefined } | { ready: false; via?: undefined; reason: string };

export interface ExternalModelConfig {
  baseUrl: string;
  apiKey: string;
  model: string;
}

export interface AiBusyState {
  busy: boolean;
  label: string;
  seq: number;
}

export type AiProgress = (label: string, done: number, total: number) => void;

/** No model is ready; the message is the reason the panels show. */
export class NoModelError extends Error {
  constructor(message = "未登录云端账号（登录 Quillmar 账号即可使用云端 AI）") {
    super(message);
    this.name = "NoModelError";
  }
}
