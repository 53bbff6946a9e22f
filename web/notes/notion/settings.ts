// Where the Notion tab keeps its two fields: the target id as plain text in local storage, the
// integration token only in the secret store.
import { getSecret, loadSecrets, removeSecret, SECRET_KEYS, setSecret } from "../../host/secrets";

export const NOTION_PARENT_KEY = "qm.export.notion.parent";

export function loadNotionParent(storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage): string {
  try {
    return storage?.getItem(NOTION_PARENT_KEY) ?? "";
  } catch {
    return "";
  }
}

export function saveNotionParent(id: string, storage: Pick<Storage, "setItem"> | undefined = globalThis.localStorage): void {
  try {
    storage?.setItem(NOTION_PARENT_KEY, id);
  } catch {
    // kept for this opening only
  }
}

/** The stored token, or "" (also when the secret store could not be read). */
export async function loadNotionToken(): Promise<string> {
  try {
    await loadSecrets();
    return getSecret(SECRET_KEYS.notionToken) ?? "";
  } catch {
    return "";
  }
}

/** Stores the token in the secret store; an empty field removes it. */
export function saveNotionToken(token: string): Promise<void> {
  return token === "" ? removeSecret(SECRET_KEYS.notionToken) : setSecret(SECRET_KEYS.notionToken, token);
}
