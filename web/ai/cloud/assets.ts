// A book's analysis record kept on the cloud service.
import { authHeaders, clearAuthToken } from "../../sync/auth";
import { bearer, cloudUrl, readJson, signedOut } from "./http";
import { CLOUD_MSG } from "./messages";

export interface BookAssetsRecord {
  title: string;
  category: string;
  data: unknown;
}

const assetsUrl = (bookId: string) => cloudUrl(`/api/assets/${encodeURIComponent(bookId)}`);

export async function putBookAssets(bookId: string, record: BookAssetsRecord): Promise<void> {
  const res = await fetch(assetsUrl(bookId), { method: "PUT", headers: authHeaders(), body: JSON.stringify(record) });
  if (res.status === 401) signedOut(CLOUD_MSG.signedOut);
  if (!res.ok) throw new Error(CLOUD_MSG.assetsPut(res.status));
}

/** The stored record's `data`; nothing when none is stored or the token was refused. */
export async function fetchBookAssets(bookId: string): Promise<unknown> {
  const res = await fetch(assetsUrl(bookId), { headers: bearer() });
  if (res.status === 401) {
    clearAuthToken();
    return undefined;
  }
  if (res.status === 404) return undefined;
  if (!res.ok) throw new Error(CLOUD_MSG.assetsFetch(res.status));
  return (await readJson(res)).data ?? undefined;
}
