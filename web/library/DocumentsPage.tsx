"use client";
// All documents, or one folder's, with search and sort.
import { useEffect, useMemo, useState } from "react";
import { newDocument, openFile } from "@/core/actions";
import { Icon } from "@/ui/icons";
import { Button, IconButton, SegmentedControl } from "@/ui";
import { DocumentCard } from "./entries";
import { DashboardPage, EmptyState } from "./frame";
import { countLabel } from "./format";
import { keyHint } from "./keys";
import { LibraryDialogs, type LibraryDialog } from "./LibraryDialogs";
import { goToSection } from "./route";
import { entriesIn, searchEntries, sortEntries, type LibrarySort } from "./search";
import { useLibrary } from "@/core/library/store";

export const SEARCH_FIELD_ID = "library-search";

export function DocumentsPage({ folderId }: { folderId: string | null }) {
  const library = useLibrary();
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<LibrarySort>("recent");
  const [dialog, setDialog] = useState<LibraryDialog | null>(null);
  const folder = folderId == null ? null : (library.folders.find((f) => f.id === folderId) ?? null);
  const folderKey = folder?.id ?? null;

  // Search, sort and dialog belong to one page: a new folder starts afresh.
  useEffect(() => {
    setQuery("");
    setSort("recent");
    setDialog(null);
  }, [folderKey]);

  const listed = useMemo(() => entriesIn(library.docs, folderKey), [library.docs, folderKey]);
  const shown = useMemo(() => sortEntries(searchEntries(listed, query), sort), [listed, query, sort]);
  const trimmed = query.trim();

  const subtitle = !library.loaded
    ? "Loading your library"
    : folder
      ? `${countLabel(listed.length, "document", "documents")} in this folder`
      : `${countLabel(listed.length, "document", "documents")}, ${countLabel(library.folders.length, "folder", "folders")}`;

  const count = (id: string) => library.docs.filter((d) => d.folder === id).length;

  return (
    <DashboardPage
      title={folder ? folder.name : "Documents"}
      subtitle={subtitle}
      back={folder ? { label: "All documents", onClick: () => goToSection("documents") } : undefined}
      actions={
        <>
          {folder ? (
            <>
              <IconButton label="Rename folder" variant="secondary" onClick={() => setDialog({ kind: "folder", folder })}>
                <Icon name="pencil" />
              </IconButton>
              <IconButton label="Delete folder" variant="secondary" onClick={() => setDialog({ kind: "remove-folder", folder })}>
                <Icon name="trash" />
              </IconButton>
            </>
          ) : (
            <Button variant="secondary" onClick={() => setDialog({ kind: "folder", folder: null })}>
              <Icon name="folder-add" /> New folder
            </Button>
          )}
          <Button variant="secondary" onClick={() => void newDocument(folderKey)}>
            <Icon name="plus" /> New document
          </Button>
          <Button onClick={() => void openFile()}>
            <Icon name="folder-open" /> Open file
          </Button>
        </>
      }
    >
      <div className="tq-dash-tools">
        <label className="tq-dash-search">
          <Icon name="search" />
          <input
            id={SEARCH_FIELD_ID}
            type="search"
            className="tq-field"
            placeholder="Search names and text"
            aria-label="Search documents"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        </label>
        <SegmentedControl<LibrarySort>
          label="Sort"
          value={sort}
          onChange={setSort}
          options={[
            { value: "recent", label: "Recent" },
            { value: "name", label: "Name" },
          ]}
        />
      </div>
      {!folder && library.folders.length > 0 && trimmed === "" && (
        <div className="tq-dash-chips">
          {library.folders.map((f) => (
            <button key={f.id} type="button" className="tq-dash-chip" onClick={() => goToSection("documents", f.id)}>
              <Icon name="folder" />
              <span>{f.name}</span>
              <span className="num tq-dash-count">{count(f.id)}</span>
            </button>
          ))}
        </div>
      )}
      {library.loaded && shown.length === 0 ? (
        trimmed !== "" ? (
          <EmptyState
            compact
            icon={<Icon name="search" />}
            title={`Nothing matches “${trimmed}”`}
            text="The search looks at document names and the first page of each document."
            actions={
              <Button variant="secondary" onClick={() => setQuery("")}>
                Clear the search
              </Button>
            }
          />
        ) : (
          <EmptyState
            icon={folder ? <Icon name="folder" /> : <Icon name="file-add" />}
            title={folder ? "This folder is empty" : "No documents yet"}
            text={
              folder
                ? "Move a document here from its ⋯ menu, or start a new one in this folder."
                : `Open a Markdown file or paste one with ${keyHint("V")}. Everything you open is listed here.`
            }
            actions={
              <>
                <Button onClick={() => void openFile()}>Open file</Button>
                <Button variant="secondary" onClick={() => void newDocument(folderKey)}>
                  New document
                </Button>
              </>
            }
          />
        )
      ) : (
        <div className="tq-dash-grid">
          {shown.map((entry) => (
            <DocumentCard key={entry.id} entry={entry} folders={library.folders} setDialog={setDialog} inFolder={folder != null} />
          ))}
        </div>
      )}
      <LibraryDialogs dialog={dialog} close={() => setDialog(null)} />
    </DashboardPage>
  );
}
