// The host's export commands: write a file the save dialog granted, save into the fallback folder
// "Quillmar 导出", show a written file in its folder. The bytes travel as the raw request body and the
// other arguments in the X-QM-Args header, so a large file costs no JSON array of numbers.
import { invoke } from "./bridge";

function withBytes<T>(command: string, bytes: Uint8Array, args: Record<string, unknown>): Promise<T> {
  return invoke<T>(command, bytes, { headers: { "X-QM-Args": encodeURIComponent(JSON.stringify(args)) } });
}

/** Writes the whole file at a path the save dialog granted; resolves the path written. */
export function writeExportFile(path: string, bytes: Uint8Array): Promise<string> {
  return withBytes<string>("write_export_file", bytes, { path });
}

/** Writes into the fallback folder under a free, cleaned form of the name; resolves the path written. */
export function saveExportFallback(filename: string, bytes: Uint8Array): Promise<string> {
  return withBytes<string>("save_export_fallback", bytes, { filename });
}

/** Shows a file this program wrote (or the save dialog granted) in the file manager. */
export async function showExportFile(path: string): Promise<void> {
  await invoke<null>("reveal_export_file", { path });
}
