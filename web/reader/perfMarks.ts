// Named points in time that the benchmarks read (performance.getEntriesByName).
import { perfMark } from "../formats/perfMark";

export type ReaderMark =
  | "qm:reader:warm"
  | "qm:formats:warm"
  | "qm:open:click"
  | "qm:file:read"
  | "qm:doc:loaded"
  | "qm:firstpage:painted"
  | "qm:layout:complete"
  | "qm:turn:start"
  | "qm:turn:painted"
  | "qm:turn:end"
  | "qm:resize:settled"
  | "qm:resize:painted";

export function mark(name: ReaderMark): void {
  perfMark(name);
}
