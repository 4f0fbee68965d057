export const metadata = { title: "Markdown to PDF without cut-off tables" };

export default function Guide() {
  return (
    <main>
      <h1>Markdown to PDF without cut-off tables</h1>
    </main>
  );
}
