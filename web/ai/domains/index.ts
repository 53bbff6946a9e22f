// Book domains and analysis experts: the tables, book-type detection, the per-book choice and its picker,
// and the prompt blocks every pipeline shares.
export * from "./table";
export * from "./experts";
export * from "./prompts";
export * from "./rules";
export * from "./detect";
export * from "./bookTag";
export * from "./BookTypePicker";
