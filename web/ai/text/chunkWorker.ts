// The text-chunking worker: chunks a book's text off the page's main thread. It imports only the chunking
// code, never a module that starts it.
import { answerChunkRequest } from "./messages";

self.onmessage = (e: MessageEvent) => {
  const reply = answerChunkRequest(e.data);
  if (reply) self.postMessage(reply);
};
