// Writing-style profiles and the active style's prompt block.
export {
  STYLE_KEYS,
  STYLE_LIMITS,
  deleteStyleProfile,
  getActiveStyleId,
  getActiveStyleProfile,
  getStyleProfile,
  listStyleProfiles,
  newStyleProfile,
  saveStyleProfile,
  setActiveStyleId,
  stylePromptBlock,
  styleProfilePrompt,
  type StyleProfile,
} from "./profiles";
