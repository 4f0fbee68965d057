import type { Page } from "@playwright/test";
export declare function buildCanvasHarness(): Promise<string>;
export declare function openCanvasHarness(page: Page, origin: string): Promise<void>;
