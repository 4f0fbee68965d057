"use client";
// The settings section of the library screen: appearance and document
// options (shared with the document's Appearance panel), privacy, PDF
// defaults, clearing the library and the About row. Every change is stored
// at once.
import { useState, type ReactNode } from "react";
import { PDF_PRESETS, loadPdfSettings, presetPatch, updatePdfSettings, type PaperId, type PdfSettings, type PresetId } from "@/pdf/settings";
import { remoteImagesDefault, setRemoteImagesDefault } from "@/render/reading";
import { isDesktop } from "@/core/bridge";
import { Card, CardBody, CardHead, SegmentedControl, Switch, toast } from "@/ui";
import { siteConfig } from "@/core/site-config";
import { countLabel } from "./format";
import { DashboardPage } from "./frame";
import { ConfirmDialog } from "./LibraryDialogs";
import { optionItems, type OptionItem } from "./option-items";
import { clearLibrary, useLibrary } from "@/core/library/store";

export function SettingRow({ title, hint, control }: { title: ReactNode; hint?: ReactNode; control: ReactNode }) {
  return (
    <div className="tq-dash-setting">
      <div className="tq-dash-setting-text">
        <div className="tq-dash-setting-title">{title}</div>
        {hint ? <div className="tq-dash-setting-hint">{hint}</div> : null}
      </div>
      <div className="tq-dash-setting-control">{control}</div>
    </div>
  );
}

function SettingsCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card>
      <CardHead>{title}</CardHead>
      <CardBody className="tq-dash-settings">{children}</CardBody>
    </Card>
  );
}

const rows = (items: OptionItem[], group: OptionItem["group"]) =>
  items.filter((i) => i.group === group).map((i) => <SettingRow key={i.title} title={i.title} hint={i.hint} control={i.control} />);

/** "3 documents listed, 2 drafts stored only here. Files on disk are never deleted." */
export function clearHint(total: number, drafts: number, locale?: string): string {
  return `${countLabel(total, "document", "documents", locale)} listed, ${countLabel(drafts, "draft", "drafts", locale)} stored only here. Files on disk are never deleted.`;
}

/** "2 drafts exist only in this library and will be deleted for good. Files on disk stay where they are." */
export function clearQuestion(drafts: number, locale?: string): string {
  return `${countLabel(drafts, "draft exists", "drafts exist", locale)} only in this library and will be deleted for good. Files on disk stay where they are.`;
}

export const CLEAR_FAILED = "The library could not be cleared. Nothing was removed.";

function PdfDefaults() {
  const [pdf, setPdf] = useState<PdfSettings>(loadPdfSettings);
  const change = (patch: Partial<PdfSettings>) => setPdf(updatePdfSettings(patch));
  const preset = PDF_PRESETS.find((p) => p.id === pdf.preset);
  return (
    <SettingsCard title="PDF defaults">
      <SettingRow
        title="Preset"
        hint={preset?.hint ?? ""}
        control={
          <SegmentedControl<PresetId>
            label="Preset"
            value={pdf.preset}
            options={PDF_PRESETS.map((p) => ({ value: p.id, label: p.name }))}
            onChange={(id) => change(presetPatch(id))}
          />
        }
      />
      <SettingRow
        title="Paper"
        hint="A4 for most of the world, Letter for the US and Canada."
        control={
          <SegmentedControl<PaperId>
            label="Paper"
            value={pdf.paper}
            options={[
              { value: "a4", label: "A4" },
              { value: "letter", label: "Letter" },
            ]}
            onChange={(paper) => change({ paper })}
          />
        }
      />
      <SettingRow
        title="Page numbers"
        hint="Printed at the foot of every page."
        control={<Switch label="Page numbers" checked={pdf.pageNumbers} onChange={(pageNumbers) => change({ pageNumbers })} />}
      />
    </SettingsCard>
  );
}

function LibraryCard() {
  const library = useLibrary();
  const [asking, setAsking] = useState(false);
  const drafts = library.docs.filter((d) => d.path == null && d.handle == null).length;
  const clear = async () => {
    try {
      await clearLibrary();
    } catch {
      throw new Error(CLEAR_FAILED);
    }
    toast("Library cleared");
  };
  return (
    <SettingsCard title="Library">
      <SettingRow
        title="Clear the library"
        hint={clearHint(library.docs.length, drafts)}
        control={
          <button type="button" className="tq-btn tq-btn-sm tq-btn-secondary" disabled={library.docs.length === 0} onClick={() => setAsking(true)}>
            Clear…
          </button>
        }
      />
      <ConfirmDialog
        open={asking}
        title="Clear the library?"
        description={clearQuestion(drafts)}
        action="Clear the library"
        onClose={() => setAsking(false)}
        onConfirm={clear}
      />
    </SettingsCard>
  );
}

export function SettingsPage() {
  const items = optionItems();
  const [remote, setRemote] = useState(remoteImagesDefault);
  const desktop = isDesktop();
  return (
    <DashboardPage title="Settings" subtitle="These choices are kept on this computer." width="narrow">
      <div className="tq-dash-cards">
        <SettingsCard title="Appearance">{rows(items, "style")}</SettingsCard>
        <SettingsCard title="In a document">{rows(items, "show")}</SettingsCard>
        <SettingsCard title="Privacy">
          <SettingRow
            title="Load remote images"
            hint="Off by default. You can still load them for one document from its menu."
            control={
              <Switch
                label="Load remote images"
                checked={remote}
                onChange={(on) => {
                  setRemoteImagesDefault(on);
                  setRemote(on);
                }}
              />
            }
          />
          <SettingRow
            title="Code in documents"
            hint="Scripts, forms and embedded frames in a Markdown file are removed before it is shown. This cannot be turned off."
            control={<span className="tq-dash-setting-hint">Never run</span>}
          />
        </SettingsCard>
        <PdfDefaults />
        <LibraryCard />
        <SettingsCard title="About">
          <SettingRow
            title={`${siteConfig.name} ${siteConfig.version}`}
            hint={
              desktop ? (
                "Native build for Linux desktops with GTK and WebKitGTK."
              ) : (
                <>
                  The web version. The Linux app adds file-manager integration and one-click PDF files.{" "}
                  <a href="/#download">Get the Linux app</a>
                </>
              )
            }
            control={null}
          />
        </SettingsCard>
      </div>
    </DashboardPage>
  );
}
