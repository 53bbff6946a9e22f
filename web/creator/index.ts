// Creator tools: what the rest of the page uses of them so far.
export { pickEmphasis } from "./digest/pickEmphasis";
