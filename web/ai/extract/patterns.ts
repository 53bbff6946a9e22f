// The text patterns of the local extraction: how a book defines a term, and the cue words of relations.
import type { RelationKind } from "./types";

/** A term of 2 to 12 characters without quote marks, line breaks or the marks ，。；：、 */
const TERM = '([^「」“”"\\n，。；：、]{2,12})';

/** Each captures the term it defines. */
export const DEFINITION_PATTERNS: readonly RegExp[] = [
  new RegExp(`[「“]?${TERM}[」”]?(?:是指|指的是|是一个|是一种|是一类|即为|称为|叫做|定义为|意味着)`),
  new RegExp(`^${TERM}是[^\\n。]{4,80}`),
  new RegExp(`${TERM}[，,]?(?:就是|则是).{4,60}`),
];

/** A phrase: 2 to 14 characters without ，。； or a line break. */
const PHRASE = "[^，。；\\n]{2,14}";

/** In the order they are tried. */
export const RELATION_CUES: readonly { kind: RelationKind; pattern: RegExp }[] = [
  { kind: "cause", pattern: new RegExp(`${PHRASE}(?:导致|造成|引起|使得|促使)|因为.*?(?:所以|因此|于是|从而|故)`) },
  { kind: "condition", pattern: /如果.*?(?:就|则|那么)/ },
  { kind: "contrast", pattern: new RegExp(`${PHRASE}(?:相反|但是|然而|却)${PHRASE}`) },
  { kind: "sequence", pattern: new RegExp(`${PHRASE}(?:首先|先).*?再|${PHRASE}接着`) },
  { kind: "example", pattern: /例如|比如|譬如|举个例子|试想|设想/ },
];
