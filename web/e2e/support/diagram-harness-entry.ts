// Exposes the diagram queue with the real diagram library to a browser page.
import * as diagrams from "@/render/diagrams";
import { parseDocument } from "@/render/blocks";

(window as unknown as Record<string, unknown>).__diagrams = { ...diagrams, parseDocument };
