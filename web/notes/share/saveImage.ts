// Saving a finished share image or archive. The export dialog passes its own save routine; without one the
// browser downloads the file.

export type SaveImage = (blob: Blob, fileName: string, mime: string) => Promise<void>;

export const downloadBlob: SaveImage = async (blob, fileName, mime) => {
  const url = URL.createObjectURL(blob.type === mime ? blob : new Blob([blob], { type: mime }));
  try {
    const a = document.createElement("a");
    a.href = url;
    a.download = fileName;
    a.rel = "noopener";
    document.body.appendChild(a);
    a.click();
    a.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 30_000);
  }
};
