"use client";
// The inspector's side bar: the page setup and what the page checks found.
import { CheckIcon, CircleAlertIcon } from "@/ui/icons";
import { Button, SegmentedControl, Switch, cn } from "@/ui";
import type { PageFlag, PageLayout } from "../page-checks";
import { PDF_PRESETS, type MarginId, type PaperId, type PdfSettings, type PresetId, type TableMode } from "../settings";
import { quickFixes, type QuickFix } from "./findings";

export interface InspectorSideProps {
  settings: PdfSettings;
  layout: PageLayout | null;
  layingOut: boolean;
  browser: boolean;
  onPatch: (patch: Partial<PdfSettings>) => void;
  onPreset: (id: PresetId) => void;
  onQuickFix: (fix: QuickFix) => void;
  onShowPage: (flag: PageFlag) => void;
  onGoToSource: (line: number) => void;
}

const paperOptions = [
  { value: "a4", label: "A4" },
  { value: "letter", label: "Letter" },
] as const satisfies readonly { value: PaperId; label: string }[];
const orientationOptions = [
  { value: "portrait", label: "Portrait" },
  { value: "landscape", label: "Landscape" },
] as const;
const marginOptions = [
  { value: "narrow", label: "Narrow" },
  { value: "normal", label: "Normal" },
  { value: "wide", label: "Wide" },
] as const satisfies readonly { value: MarginId; label: string }[];
const tableOptions = [
  { value: "normal", label: "Normal" },
  { value: "compact", label: "Compact" },
  { value: "fit", label: "Fit to page" },
] as const satisfies readonly { value: TableMode; label: string }[];

export function InspectorSide(props: InspectorSideProps) {
  const { settings, onPatch } = props;
  return (
    <aside className="pdf-side" data-pdf-chrome="">
      <section className="pdf-group">
        <div className="section-label">Preset</div>
        <div className="pdf-presets">
          {PDF_PRESETS.map((preset) => (
            <button
              key={preset.id}
              type="button"
              className="pdf-preset"
              aria-pressed={settings.preset === preset.id}
              onClick={() => props.onPreset(preset.id)}
            >
              <span className="pdf-preset-name">{preset.name}</span>
              <span className="pdf-preset-hint">{preset.hint}</span>
            </button>
          ))}
        </div>
      </section>
      <section className="pdf-group">
        <div className="section-label">Paper</div>
        <div className="pdf-row">
          <SegmentedControl label="Paper size" value={settings.paper} options={paperOptions} onChange={(paper) => onPatch({ paper })} />
          <SegmentedControl
            label="Orientation"
            value={settings.landscape ? "landscape" : "portrait"}
            options={orientationOptions}
            onChange={(o) => onPatch({ landscape: o === "landscape" })}
          />
        </div>
      </section>
      <section className="pdf-group">
        <div className="section-label">Margins</div>
        <SegmentedControl label="Margins" value={settings.margin} options={marginOptions} onChange={(margin) => onPatch({ margin })} />
      </section>
      <section className="pdf-group">
        <div className="section-label">Tables</div>
        <SegmentedControl label="Tables" value={settings.tables} options={tableOptions} onChange={(tables) => onPatch({ tables })} />
      </section>
      <section className="pdf-group">
        <label className="pdf-switch-row">
          <span>Page numbers</span>
          <Switch label="Page numbers" checked={settings.pageNumbers} onChange={(pageNumbers) => onPatch({ pageNumbers })} />
        </label>
        <label className="pdf-switch-row">
          <span>Title in the header</span>
          <Switch label="Title in the header" checked={settings.header} onChange={(header) => onPatch({ header })} />
        </label>
      </section>
      <hr className="pdf-divider" />
      <PageChecks {...props} />
      {props.browser && (
        <p className="pdf-browser-note">
          In the browser, export opens the print dialog: choose “Save as PDF” and keep margins at “None”. The desktop
          app writes the file directly.
        </p>
      )}
    </aside>
  );
}

function PageChecks({ settings, layout, layingOut, onQuickFix, onShowPage, onGoToSource }: InspectorSideProps) {
  let body;
  if (layingOut) {
    body = <p className="pdf-muted">Checking every page…</p>;
  } else if (!layout) {
    body = <p className="pdf-danger">The pages could not be laid out, so nothing was checked.</p>;
  } else if (layout.flags.length === 0) {
    body = (
      <p className="pdf-muted pdf-clean">
        <CheckIcon className="pdf-ok-icon" />
        Nothing is cut off. Every table, diagram, image and equation fits its page.
      </p>
    );
  } else {
    const fixes = quickFixes(layout.flags, settings);
    body = (
      <>
        <ul className="pdf-findings">
          {layout.flags.map((flag, i) => (
            <li key={i} className="pdf-finding">
              <CircleAlertIcon className="pdf-alert-icon" />
              <div>
                <p>
                  <span className="pdf-finding-page">Page {flag.page}.</span> {flag.message}
                </p>
                <div className="pdf-finding-actions">
                  <Button variant="secondary" onClick={() => onShowPage(flag)}>
                    Show page
                  </Button>
                  {flag.line !== null && (
                    <Button variant="ghost" onClick={() => onGoToSource(flag.line!)}>
                      Go to source
                    </Button>
                  )}
                </div>
              </div>
            </li>
          ))}
        </ul>
        {fixes.length > 0 && (
          <div className={cn("pdf-fixes")}>
            {fixes.map((fix) => (
              <Button key={fix.label} variant="tertiary" onClick={() => onQuickFix(fix)}>
                {fix.label}
              </Button>
            ))}
          </div>
        )}
      </>
    );
  }
  return (
    <section className="pdf-group">
      <h2 className="pdf-checks-title">Page checks</h2>
      {body}
    </section>
  );
}
