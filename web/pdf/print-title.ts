// The print engine names its output (the PDF's title field, the print job)
// after the page's title, so the page wears the document's title while it
// prints and gets its own back afterwards.

/** The document's title, or its file name without the extension when it has none. */
export function printTitle(documentTitle: string, fileName: string): string {
  const title = documentTitle.replace(/\s+/g, " ").trim();
  if (title) return title;
  return fileName.replace(/\.[a-z0-9]+$/i, "") || fileName;
}

/** Runs `job` with `title` as the page's title, then puts the page's own back. */
export async function withPageTitle<T>(title: string, job: () => Promise<T>, page: { title: string } = document): Promise<T> {
  const own = page.title;
  page.title = title;
  try {
    return await job();
  } finally {
    page.title = own;
  }
}
