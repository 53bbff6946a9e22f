// The Notion export: page payloads, the requests, and where the tab keeps its fields.
export { checkNotionToken, notionApiBase, pushToNotion, setNotionApiBase, DEFAULT_NOTION_API, type NotionPushResult, type NotionTokenCheck } from "./client";
export { buildNotionBookPages, buildNotionRecordPages, notionParent, NOTION_PROPERTY_NAMES, type NotionMode, type NotionSettings } from "./payloads";
export { loadNotionParent, loadNotionToken, saveNotionParent, saveNotionToken } from "./settings";
