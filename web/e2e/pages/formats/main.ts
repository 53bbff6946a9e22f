// Test-only page (never part of the app's build): exposes the book formats to Chromium tests and the
// layout benchmark, with a generator of long Chinese novels.
import * as formats from "../../../formats";
import { breakLines } from "../../../formats/linebreak/breakLines";
import { charOffsets, measurerFor, setFont, textWidth } from "../../../formats/linebreak/measure";
import { NO_END_CHARS, NO_START_CHARS } from "../../../formats/linebreak/chars";
import { pageGeometry } from "../../../formats/paginate/layout";
import { benchFlowLayout } from "./bench";
import { makeNovel } from "./novel";

const api = { ...formats, bench: (opts: { idle: boolean; chars: number; chapters: number }) => benchFlowLayout(api, opts), breakLines, charOffsets, measurerFor, setFont, textWidth, pageGeometry, NO_END_CHARS, NO_START_CHARS, makeNovel };
export type FormatsApi = typeof api;
(window as unknown as { qm: FormatsApi }).qm = api;
document.title = "formats ready";
