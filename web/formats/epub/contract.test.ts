// @vitest-environment jsdom
// The EPUB module, opened through the registry as the reader opens it, keeps the document contract.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach } from "vitest";
import { formatModule } from "../registry";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const bytes = readFileSync(join(import.meta.dirname, "fixtures", "book.epub"));

describeDocumentContract("EPUB module", {
  open: () => formatModule("epub").open(new Uint8Array(bytes), {}),
  textBlock: 1,
  imageBlock: 0,
  textOfTextBlock: "山中来信",
});
