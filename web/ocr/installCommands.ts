// The commands the install guide shows for the local OCR environment. Each downloads the installer into a
// local file, checks it against its SHA-256 and only then runs it. The expected checksums are built in when
// the release build is given them (VITE_QM_OCR_PS1_SHA256, VITE_QM_OCR_SH_SHA256); without them the
// command reads the checksum file published beside the installer. The page only shows and copies these lines.

/** The product's download host (a setting of the build). */
export const DOWNLOAD_BASE = (import.meta.env?.VITE_QM_DOWNLOAD_BASE as string | undefined) || "https://quillmar.app";
/** The domestic mirror the installers know by this name. */
export const OCR_MIRROR = "tuna";

const PS1_SHA256 = (import.meta.env?.VITE_QM_OCR_PS1_SHA256 as string | undefined) ?? "";
const SH_SHA256 = (import.meta.env?.VITE_QM_OCR_SH_SHA256 as string | undefined) ?? "";

const isSha256 = (h: string) => /^[0-9a-fA-F]{64}$/.test(h);

export function windowsCommand(base = DOWNLOAD_BASE, sha256 = PS1_SHA256): string {
  const url = `${base}/download/install-ocr.ps1`;
  const expected = isSha256(sha256) ? `'${sha256.toUpperCase()}'` : `((iwr -UseBasicParsing ${url}.sha256).Content.Trim() -split '\\s+')[0]`;
  return (
    `$f="$env:TEMP\\install-ocr.ps1"; iwr -UseBasicParsing ${url} -OutFile $f; ` +
    `if ((Get-FileHash $f -Algorithm SHA256).Hash -ne ${expected}) { throw '安装脚本校验失败' }; ` +
    `powershell -ExecutionPolicy Bypass -File $f`
  );
}

export const windowsMirrorCommand = () => `install-ocr.ps1 -Mirror ${OCR_MIRROR} -Warmup`;

export function unixCommand(base = DOWNLOAD_BASE, sha256 = SH_SHA256): string {
  const url = `${base}/download/install-ocr.sh`;
  const f = "/tmp/install-ocr.sh";
  const check = isSha256(sha256)
    ? `echo "${sha256.toLowerCase()}  ${f}" | shasum -a 256 -c -`
    : `echo "$(curl -fsSL ${url}.sha256 | cut -d' ' -f1)  ${f}" | shasum -a 256 -c -`;
  return `curl -fsSLo ${f} ${url} && ${check} && MIRROR=${OCR_MIRROR} bash ${f}`;
}

export const LINUX_FONTS_COMMAND = "sudo apt install fonts-noto-cjk";
