// The desktop updater (plugin "updater"): the host fetches the release manifest, downloads the
// package with progress, checks its signature against the built-in key and installs it. A browser
// has no installer: `check` rejects there (the browser mode reads its own manifest elsewhere).
import { invoke, isDesktopRuntime } from "./bridge";
import { listen } from "./event";
import { rejectInBrowser } from "./unavailable";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: Record<string, never> };

interface ReleaseInfo {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
  rawJson: Record<string, unknown>;
}

interface ProgressMessage {
  channel: string;
  event: DownloadEvent["event"];
  data: DownloadEvent["data"];
}

const PROGRESS_EVENT = "updater://progress";
let nextChannel = 1;

export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  /** The release notes. */
  readonly body: string;
  readonly rawJson: Record<string, unknown>;

  constructor(info: ReleaseInfo) {
    this.rid = info.rid;
    this.currentVersion = info.currentVersion;
    this.version = info.version;
    this.date = info.date;
    this.body = info.body;
    this.rawJson = info.rawJson;
  }

  /** Downloads and verifies the package; a package that does not verify is refused. */
  download(onEvent?: (e: DownloadEvent) => void): Promise<void> {
    return withProgress("download", this.rid, onEvent);
  }

  /** Installs what `download` fetched; the application then needs a relaunch. */
  async install(): Promise<void> {
    await invoke<null>("plugin:updater|install", { rid: this.rid });
  }

  downloadAndInstall(onEvent?: (e: DownloadEvent) => void): Promise<void> {
    return withProgress("download_and_install", this.rid, onEvent);
  }
}

// How long a finished request waits for progress events still on their way.
const LATE_EVENTS_MS = 3000;

async function withProgress(command: string, rid: number, onEvent?: (e: DownloadEvent) => void): Promise<void> {
  const channel = `u${Date.now().toString(36)}-${nextChannel++}`;
  let sawFinished!: () => void;
  const finished = new Promise<void>((resolve) => (sawFinished = resolve));
  const stop = await listen<ProgressMessage>(PROGRESS_EVENT, ({ payload }) => {
    if (!payload || payload.channel !== channel) return;
    onEvent?.({ event: payload.event, data: payload.data } as DownloadEvent);
    if (payload.event === "Finished") sawFinished();
  });
  try {
    await invoke<null>(`plugin:updater|${command}`, { rid, channel });
    // Events and the reply travel separately: let the last progress events arrive first.
    let timer: ReturnType<typeof setTimeout> | undefined;
    await Promise.race([finished, new Promise<void>((resolve) => (timer = setTimeout(resolve, LATE_EVENTS_MS)))]);
    clearTimeout(timer);
  } finally {
    stop();
  }
}

/** The newer release, or null when the running version is current. */
export async function check(): Promise<Update | null> {
  if (!isDesktopRuntime()) return rejectInBrowser<Update | null>("自动更新");
  const info = await invoke<ReleaseInfo | null>("plugin:updater|check", {});
  return info ? new Update(info) : null;
}
