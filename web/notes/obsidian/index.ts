// The Obsidian vault export: the tree of notes, its options, and writing it into a vault.
export { DEFAULT_NOTE_TEMPLATE, DEFAULT_OBSIDIAN_OPTIONS, loadObsidianOptions, saveObsidianOptions, type ObsidianOptions } from "./options";
export { fillTemplate, obsidianVariables, OBSIDIAN_VARIABLE_NAMES, toTag, unknownTemplateVars } from "./template";
export { buildObsidianFiles, vaultNames, type VaultFile } from "./vaultFiles";
export { downloadVaultFiles, exportObsidianVault, pickVaultDirectory, writeVaultFiles, MSG_NO_VAULT, MSG_VAULT_BROWSER, type VaultWriteResult } from "./writeVault";
export { yamlList, yamlString } from "./yaml";
