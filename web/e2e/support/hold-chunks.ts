import type { Page } from "@playwright/test";

/** Scripts held back by `holdChunks`: the addresses asked for so far, and the release of all of them. */
export interface HeldChunks {
  held: string[];
  release: () => void;
}

/**
 * Holds back every script chunk whose text includes `marker` until `release`
 * is called, to see what the page does while that code is on its way.
 */
export async function holdChunks(page: Page, marker: string): Promise<HeldChunks> {
  const held: string[] = [];
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route(/\/_next\/static\/chunks\/.*\.js$/, async (route) => {
    const response = await route.fetch();
    const body = await response.text();
    if (body.includes(marker)) {
      held.push(route.request().url());
      await released;
    }
    await route.fulfill({ response, body });
  });
  return { held, release };
}
