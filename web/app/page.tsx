export default function Landing() {
  return (
    <main>
      <h1>Tolvane</h1>
      <p>Markdown drafts as clean documents.</p>
      <a href="/app">Open the app</a>
    </main>
  );
}
