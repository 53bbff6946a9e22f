import { describe, expect, it } from "vitest";
import { parseJsonArrayReply, parseJsonReply } from "./reply";

describe("parseJsonReply", () => {
  it.each([
    ["a bare object", '{"title":"a"}', { title: "a" }],
    ["an object inside a json fence, with words around", '好的：\n```json\n{"title":"a","tags":["x"]}\n```\n以上', { title: "a", tags: ["x"] }],
    ["the first fence only", '```\n{"a":1}\n```\n```json\n{"a":2}\n```', { a: 1 }],
    ["text around braces", '结果是 {"body":"b"} 完', { body: "b" }],
    ["no braces", "抱歉，无法完成", null],
    ["the closing brace before the opening one", '} {', null],
    ["broken JSON", '{"title": "a",}', null],
    ["an array of numbers", "[1, 2]", null],
    ["a string value", '"{x}"', null],
  ])("%s", (_name, text, want) => {
    expect(parseJsonReply(text)).toEqual(want);
  });
});

describe("parseJsonArrayReply", () => {
  it.each([
    ["an array in a fence", '```json\n[{"angle":"a"}]\n```', [{ angle: "a" }]],
    ["the first array-valued property of an object", '{"n":1,"topics":[{"angle":"b"}],"more":[1]}', [{ angle: "b" }]],
    ["a parsed object", { topics: [1, 2] }, [1, 2]],
    ["a parsed array", [3], [3]],
    ["nothing usable", "没有", null],
    ["an object without arrays", '{"a":1}', null],
  ])("%s", (_name, reply, want) => {
    expect(parseJsonArrayReply(reply)).toEqual(want);
  });
});
