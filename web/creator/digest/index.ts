export { DIGEST_NOTE_FAILED, DIGEST_NOTE_PROMPT, writeDigestNote } from "./digestNote";
export { pickNoteSentence, type NoteSentenceInput } from "./noteSentence";
export { pickEmphasis } from "./pickEmphasis";
