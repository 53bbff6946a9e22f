// XML text escaping for the mind-map writers; line breaks stay as they are.
const XML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" };

export function escapeXml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => XML_ESCAPES[c]);
}

export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';
