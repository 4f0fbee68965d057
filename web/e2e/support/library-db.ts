// Reads the library's indexed database from a test, so a test can wait for a
// draft to be written there instead of waiting out the autosave delay.
import type { Page } from "@playwright/test";

/** Names of the documents the library holds (none when the database does not exist yet). */
export function storedNames(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    // Opening a database that is not there would create it, empty and unversioned.
    if (!(await indexedDB.databases()).some((d) => d.name === "markdown-library")) return [];
    return new Promise<string[]>((resolve, reject) => {
      const open = indexedDB.open("markdown-library");
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains("docs")) {
          db.close();
          resolve([]);
          return;
        }
        const all = db.transaction("docs", "readonly").objectStore("docs").getAll();
        all.onsuccess = () => {
          db.close();
          resolve((all.result as { name: string }[]).map((d) => d.name));
        };
        all.onerror = () => reject(all.error);
      };
      open.onerror = () => reject(open.error);
    });
  });
}
