// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import {
  addStep, applyLabel, drawnNodeIds, flowDirection, labelById, labelByText, maskLabels, newNodeId, setDirection,
} from "@/editor/flowchart";

// Every tool's output must stay a drawing Mermaid accepts.
async function parses(body: string): Promise<void> {
  const mermaid = (await import("mermaid")).default;
  await expect(mermaid.parse(body), body).resolves.toBeTruthy();
}

const TEMPLATE = "flowchart TD\n  A[Start] --> B{Decide}\n  B -->|Yes| C(Done)\n  B --> D";

describe("direction", () => {
  it.each([
    ["flowchart\n  A --> B", "TB", "LR", "flowchart LR\n  A --> B"],
    ["graph TD\n  A --> B", "TD", "LR", "graph LR\n  A --> B"],
    ["flowchart LR\n  A --> B", "LR", "TD", "flowchart TD\n  A --> B"],
  ])("%j reads %s, set to %s", async (body, now, to, want) => {
    expect(flowDirection(body)).toBe(now);
    const next = setDirection(body, to as "LR" | "TD");
    expect(next).toBe(want);
    await parses(next);
  });

  it("other diagrams have none", () => {
    expect(flowDirection("sequenceDiagram\n  A->>B: hi")).toBeNull();
  });
});

describe("new steps", () => {
  it("links from the last node, indented like the line before", async () => {
    const { body, id } = addStep("flowchart TD\n    A --> B\n", ["A", "B"], "B");
    expect(id).toBe("C");
    expect(body).toBe("flowchart TD\n    A --> B\n    B --> C[New step]");
    await parses(body);
  });

  it("a one-line body gets two spaces; no from-node gives a lone node", async () => {
    const { body } = addStep("flowchart LR", [], null);
    expect(body).toBe("flowchart LR\n  A[New step]");
    await parses(body);
  });

  it("after A to Z: N and the next free number", () => {
    const letters = Array.from({ length: 26 }, (_, i) => String.fromCharCode(65 + i));
    expect(newNodeId(letters)).toBe("N27");
    expect(newNodeId([...letters, "N27"])).toBe("N28");
  });

  it("reads node ids from the drawing's element ids", () => {
    expect(drawnNodeIds(["mermaid-1-flowchart-A-0", "x", "m-flowchart-my-node-12"])).toEqual(["A", "my-node"]);
  });
});

describe("labels", () => {
  it.each([
    ["a bracketed label", "A", "Begin", "flowchart TD\n  A[Begin] --> B{Decide}\n  B -->|Yes| C(Done)\n  B --> D"],
    ["parentheses force quotes", "A", "Start (now)", 'flowchart TD\n  A["Start (now)"] --> B{Decide}\n  B -->|Yes| C(Done)\n  B --> D'],
    ["a rhombus", "B", "Choose", "flowchart TD\n  A[Start] --> B{Choose}\n  B -->|Yes| C(Done)\n  B --> D"],
    ["a bare node gets a rectangle", "D", "End", "flowchart TD\n  A[Start] --> B{Decide}\n  B -->|Yes| C(Done)\n  B --> D[End]"],
    ["quotes inside are written as #quot;", "C", 'say "hi"', 'flowchart TD\n  A[Start] --> B{Decide}\n  B -->|Yes| C("say #quot;hi#quot;")\n  B --> D'],
  ])("%s", async (_name, id, text, want) => {
    const target = labelById(TEMPLATE, id);
    expect(target).not.toBeNull();
    const next = applyLabel(target!, text);
    expect(next).toBe(want);
    await parses(next);
  });

  it("a quoted label stays quoted and reads back its quotes", () => {
    const target = labelById('flowchart LR\n  A["a #quot;b#quot;"] --> B', "A")!;
    expect(target.text).toBe('a "b"');
    expect(applyLabel(target, "c")).toBe('flowchart LR\n  A["c"] --> B');
  });

  it("ids inside labels and statement lines are not nodes", () => {
    expect(maskLabels('A["B x"] --> C[B]')).toBe('A[     ] --> C[ ]');
    expect(labelById("flowchart LR\n  style X fill:#f00", "X")).toBeNull();
  });

  it("by text: one occurrence, or as many as drawn", () => {
    const src = "sequenceDiagram\n  Alice->>Bob: Hi\n  Bob->>Alice: Hi";
    expect(labelByText(src, "Hi", 1, 2)?.from).toBe(src.lastIndexOf("Hi"));
    expect(labelByText(src, "Hi", 0, 3)).toBeNull();
    expect(labelByText(src, "Alice", 0, 1)).toBeNull();
  });
});
