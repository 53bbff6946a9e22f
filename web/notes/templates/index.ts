// Platform templates of the export dialog's platform tab.
export {
  PLATFORM_TEMPLATES,
  PLATFORM_TEMPLATE_DEFAULTS,
  renderPlatformTemplate,
  tagLine,
  templateById,
  type PlatformTemplate,
  type PlatformTemplateOptions,
} from "./templates";
