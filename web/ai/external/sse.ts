// Reading a server-sent event body: UTF-8 decoded across chunk borders, carriage returns dropped,
// frames cut at blank lines, and the trimmed payload of every "data:" line handed on in order.

export interface SseFrame {
  /** The frame's "id:" as a number; 0 when absent or unreadable. */
  id: number;
  /** The trimmed payloads of its "data:" lines, in order. */
  data: string[];
}

export class SseDecoder {
  private decoder = new TextDecoder();
  private buffer = "";

  /** The frames completed by this chunk. */
  pushFrames(chunk: Uint8Array): SseFrame[] {
    this.buffer += this.decoder.decode(chunk, { stream: true }).replace(/\r/g, "");
    const out: SseFrame[] = [];
    let cut: number;
    while ((cut = this.buffer.indexOf("\n\n")) >= 0) {
      const frame: SseFrame = { id: 0, data: [] };
      for (const raw of this.buffer.slice(0, cut).split("\n")) {
        const line = raw.trim();
        if (line.startsWith("data:")) frame.data.push(line.slice(5).trim());
        else if (line.startsWith("id:")) frame.id = Number(line.slice(3).trim()) || 0;
      }
      this.buffer = this.buffer.slice(cut + 2);
      out.push(frame);
    }
    return out;
  }

  /** The payloads of the frames completed by this chunk. */
  push(chunk: Uint8Array): string[] {
    return this.pushFrames(chunk).flatMap((f) => f.data);
  }
}
