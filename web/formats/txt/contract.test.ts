// The TXT module, opened through the registry as the reader opens it, keeps the document contract.
import { readFileSync } from "node:fs";
import { afterEach, beforeEach } from "vitest";
import { formatModule } from "../registry";
import { describeDocumentContract } from "../testkit/contract";
import { installFakePlatform, type FakePlatform } from "../testkit/fakes";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform()));
afterEach(() => fake.restore());

const bytes = readFileSync(new URL("./fixtures/contract.txt", import.meta.url));

describeDocumentContract("TXT module", {
  open: () => formatModule("txt").open(new Uint8Array(bytes), {}),
  textBlock: 1,
  imageBlock: -1,
  textOfTextBlock: "ab ".repeat(300).trim(),
});
