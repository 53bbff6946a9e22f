// The creator profile, the persona presets, the style page and the style drawer.
export {
  CREATOR_PROFILE_DEFAULTS,
  CREATOR_PROFILE_KEY,
  creatorProfilePrompt,
  loadCreatorProfile,
  profileFromPreset,
  saveCreatorProfile,
  type CreatorProfile,
} from "./creatorProfile";
export { PERSONA_PRESETS, presetById, type PersonaFields, type PersonaPreset } from "./presets";
export { StylePage } from "./StylePage";
export { CreatorProfileDrawer, type CreatorProfileDrawerProps } from "./CreatorProfileDrawer";
