// A stand-in for the desktop's default web browser: a .desktop entry in $XDG_DATA_HOME registered in
// $XDG_CONFIG_HOME/mimeapps.list as the http/https handler, whose program only writes down the
// address it was given. Install it before the program starts (the desktop's handler list is read then).
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export function installFakeBrowser() {
  const folder = join(process.env.QM_TEST_TMP, "fake-browser");
  const log = join(folder, "opened.log");
  const program = join(folder, "browser.sh");
  mkdirSync(folder, { recursive: true });
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(program, 0o755);
  const apps = join(process.env.XDG_DATA_HOME, "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(join(apps, "qm-fake-browser.desktop"), [
    "[Desktop Entry]", "Type=Application", "Name=Fake Browser", `Exec=${program} %u`,
    "MimeType=x-scheme-handler/http;x-scheme-handler/https;", "NoDisplay=true", "",
  ].join("\n"));
  mkdirSync(process.env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(join(process.env.XDG_CONFIG_HOME, "mimeapps.list"), [
    "[Default Applications]", "x-scheme-handler/http=qm-fake-browser.desktop",
    "x-scheme-handler/https=qm-fake-browser.desktop", "",
  ].join("\n"));
  return {
    /** The addresses the browser was started with, in order. */
    opened: () => (existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : []),
  };
}
