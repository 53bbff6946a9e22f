// Reading a server-sent event body: UTF-8 decoded across chunk borders, carriage returns dropped,
// frames cut at blank lines, and the trimmed payload of every "data:" line handed on in order.

export class SseDecoder {
  private decoder = new TextDecoder();
  private buffer = "";

  /** The payloads of the frames completed by this chunk. */
  push(chunk: Uint8Array): string[] {
    this.buffer += this.decoder.decode(chunk, { stream: true }).replace(/\r/g, "");
    const out: string[] = [];
    let cut: number;
    while ((cut = this.buffer.indexOf("\n\n")) >= 0) {
      const frame = this.buffer.slice(0, cut);
      this.buffer = this.buffer.slice(cut + 2);
      for (const raw of frame.split("\n")) {
        const line = raw.trim();
        if (line.startsWith("data:")) out.push(line.slice(5).trim());
      }
    }
    return out;
  }
}
