// The dialog's downloads: plain text (or JSON) handed to the page's own download, not the export save routine.
import { downloadBlob } from "../../host/save";

export function saveTextFile(name: string, text: string): void {
  downloadBlob(name, new Blob([text], { type: "text/plain;charset=utf-8" }));
}
