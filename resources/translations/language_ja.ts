<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>Favorites</source>
        <translation>お気に入り</translation>
    </message>
    <message>
        <source>My Smart Presets</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Lumvane Photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beautify &amp; Red-Eye powered by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>AI models not loaded</source>
        <translation>AI モデルを読み込めません</translation>
    </message>
    <message>
        <source>Some AI models could not be loaded. Smart Presets, automatic skin tone, dynamic tone and AI colour correction that need them are off.</source>
        <translation>一部の AI モデルを読み込めませんでした。それを必要とするスマートプリセット、自動スキントーン、ダイナミックトーン、AI カラー補正はオフです。</translation>
    </message>
    <message>
        <source>Files that could not be loaded:</source>
        <translation>読み込めなかったファイル:</translation>
    </message>
    <message>
        <source>Lumvane Photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Loupe View&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Before/After View&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Switch to 6-up view&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Split View&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enable Ruravo Mode - displays correction parameters that are hidden from customers.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span&gt;When ‘ON’ in 6-up mode any pan / zoom / before-after moves on the selected image will apply to the other 5 images as well.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span&gt;When ‘ON’ images are zoomed to fill the preview area by default (smaller side set to image frame size). When &apos;OFF&apos;, then larger edge set to image frame size.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span&gt;When ‘On’, show both highlight and shadow clipping warnings on all preview images.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;When ‘ON’, show all sets of Quick Correct buttons.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detailed Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Grade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo the last action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close And Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Navigator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apply current settings to all remaining photos&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loading..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;P&gt;Click to open Lumvane Manager to check for updates or browse other products&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Lumvane Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Op&amp;en Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Alt+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ync Settings Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply current settings to all remaining photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync Settings To A&amp;ll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply current settings to all photos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy current settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste settings to current image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Single View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Dual View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;First Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Previous Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Last Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product Guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get &amp;Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ave As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save current files without using default settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lose All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Face, Blink, Smile Detection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sa&amp;ve All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export To SDK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;6-Up View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save and Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open In External Editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit on Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100% Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>200% Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lumvane Photo Community</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Split View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>v:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneDetectionWidget</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AI Preset Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Each AI Preset Group contains a number of presets that are automatically applied based on the image scene.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse presets visually</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse presets in a list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Open dropdown menu to change the current AI preset group that is applied.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smart Presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;lt;p&amp;gt;Each Smart Preset Collection contains a number of presets that are automatically applied based on the image scene.&amp;lt;/p&amp;gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Preset Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export smart preset collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Preset Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import smart preset collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clone this Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Learn more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove current group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to SDK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;p&gt;Click to select the detected scene again&lt;/p&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change AI Preset Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Smart Preset Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing the preset group will apply new presets to all loaded photos. Do you wish to continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing the preset collection will apply new presets to all loaded photos. Do you wish to continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preset group could not be saved to %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneDetectionDelegate</name>
    <message>
        <source>Revert to AI Preset Selection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
