"use client";
// The library's first page: ways in, totals and the latest documents.
import { useState } from "react";
import { newDocument, openFile, pasteAsNew } from "@/core/actions";
import { docActions } from "@/core/store";
import { Icon } from "@/ui/icons";
import { Button, Card, CardBody, CardHead } from "@/ui";
import { DocumentRow } from "./entries";
import { DashboardPage, EmptyState, StatGrid, StatTile } from "./frame";
import { libraryStats } from "./format";
import { keyHint } from "./keys";
import { LibraryDialogs, type LibraryDialog } from "./LibraryDialogs";
import { goToSection } from "./route";
import { SAMPLE_REPORT_NAME, sampleReport } from "./sample-report";
import { useLibrary } from "@/core/library/store";

export const RECENT_ROWS = 8;

export function openSampleReport(): void {
  docActions.create(sampleReport, SAMPLE_REPORT_NAME);
}

export function OverviewPage() {
  const library = useLibrary();
  const [dialog, setDialog] = useState<LibraryDialog | null>(null);
  const stats = libraryStats(library.docs, library.folders);
  return (
    <DashboardPage
      title="Overview"
      subtitle="Open or paste Markdown, read it as a clean document, and check every page before you send the PDF."
      actions={
        <>
          <Button variant="secondary" onClick={() => void newDocument()}>
            <Icon name="plus" /> New document
          </Button>
          <Button onClick={() => void openFile()}>
            <Icon name="folder-open" /> Open file
          </Button>
        </>
      }
    >
      <div className="tq-dash-ways">
        <button type="button" className="tq-dash-way" onClick={() => void pasteAsNew()}>
          <Icon name="clipboard-paste" />
          <span className="tq-dash-way-title">Paste</span>
          <span className="tq-dash-way-text">
            Markdown or formatted text from your clipboard. Press {keyHint("V")} anywhere on this page.
          </span>
        </button>
        <button type="button" className="tq-dash-way" onClick={() => void openFile()}>
          <Icon name="file-text" />
          <span className="tq-dash-way-title">Open a Markdown file</span>
          <span className="tq-dash-way-text">
            A .md file from your computer, or drop one anywhere on this window. {keyHint("O")}
          </span>
        </button>
      </div>
      <StatGrid>
        <StatTile icon={<Icon name="file-text" />} label="Documents" value={stats.documents} note={stats.documentsNote} />
        <StatTile icon={<Icon name="text" />} label="Words" value={stats.words} note="Across the library" />
        <StatTile icon={<Icon name="clock" />} label="Reading time" value={stats.readingTime} note="At 230 words a minute" />
        <StatTile icon={<Icon name="folder" />} label="Folders" value={stats.folders} note={stats.foldersNote} />
      </StatGrid>
      {library.loaded && library.docs.length === 0 ? (
        <EmptyState
          icon={<Icon name="file-add" />}
          title="Your library is empty"
          text="Every document you open or paste is listed here. The sample report uses every kind of block (tables, diagrams, formulas, code, callouts, lists, footnotes), so you can see how a document reads and exports before opening your own."
          actions={
            <>
              <Button onClick={openSampleReport}>Open the sample report</Button>
              <Button variant="secondary" onClick={() => void pasteAsNew()}>
                Paste
              </Button>
            </>
          }
        />
      ) : (
        <Card className="tq-dash-recent">
          <CardHead>
            <span>Recent</span>
            <Button variant="ghost" className="tq-dash-more" onClick={() => goToSection("documents")}>
              All documents
            </Button>
          </CardHead>
          <CardBody>
            {library.docs.slice(0, RECENT_ROWS).map((entry) => (
              <DocumentRow key={entry.id} entry={entry} folders={library.folders} setDialog={setDialog} />
            ))}
          </CardBody>
        </Card>
      )}
      <LibraryDialogs dialog={dialog} close={() => setDialog(null)} />
    </DashboardPage>
  );
}
