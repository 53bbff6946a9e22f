// Book text for the models: front matter dropped, chapters packed into chunks, in a worker of its own.
export { chunkBookText } from "./chunkBookText";
export { CHUNK_LIMITS, chunkChapters, cleanText, isFrontMatter, type TextChunk } from "./chunking";
