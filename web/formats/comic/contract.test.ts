// The comic module, opened through the registry as the reader opens it, keeps the document contract
// (a comic has no text). Pictures are "decoded" by a stand-in that knows only their size.
import { readFileSync } from "node:fs";
import { afterEach, beforeEach } from "vitest";
import type { LoadedImage } from "../images";
import { setPlatform } from "../platform";
import { formatModule } from "../registry";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";

let fake: FakePlatform;
let restore: () => void;
beforeEach(() => {
  fake = installFakePlatform();
  restore = setPlatform({ loadImage: async () => ({ width: 120, height: 160 }) as unknown as LoadedImage });
});
afterEach(() => {
  restore();
  fake.restore();
});

const bytes = readFileSync(new URL("./fixtures/book.cbz", import.meta.url));

describeDocumentContract("comic module", {
  open: () => formatModule("comic").open(new Uint8Array(bytes), {}),
  textless: true,
});
