// Plain-text books (.txt): decoded with the stored encoding, or a guessed one for "auto". The flow-book
// code it uses is part of every reading session, so it is not loaded on demand.
import type { FormatModule } from "../types";
import { HEAD_BYTES, TxtBook } from "./TxtBook";

export const txt: FormatModule<"txt"> = {
  key: "txt",
  extensions: ["txt"],
  kind: "flow",
  headBytes: HEAD_BYTES,
  open: (source, o) => TxtBook.load(source, o.encoding ?? "auto"),
};
