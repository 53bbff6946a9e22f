// Minimal application root until the shell proper lands.
export function Root() {
  return (
    <main className="qm-root">
      <h1>Quillmar</h1>
      <p>本地读书器 {__APP_VERSION__}</p>
    </main>
  );
}
