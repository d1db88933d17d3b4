<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>scribolt::AccessibleNames</name>
    <message>
        <source>Source text</source>
        <translation>Quelltext</translation>
    </message>
    <message>
        <source>The plain text to turn into a web page: type or paste it, or drop a text file here</source>
        <translation>Der reine Text, aus dem eine Webseite wird: tippen oder einfügen Sie ihn, oder ziehen Sie eine Textdatei hierher</translation>
    </message>
    <message>
        <source>Web page</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>The page made of the source text, its HTML tags coloured, to finish by hand</source>
        <translation>Die aus dem Quelltext erstellte Seite, ihre HTML-Tags farbig, zum Fertigstellen von Hand</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Opens a text file to convert, or a page to edit</source>
        <translation>Öffnet eine Textdatei zum Umwandeln oder eine Seite zum Bearbeiten</translation>
    </message>
    <message>
        <source>Make Web Page</source>
        <translation>Webseite erstellen</translation>
    </message>
    <message>
        <source>Turns the source text into a web page</source>
        <translation>Macht aus dem Quelltext eine Webseite</translation>
    </message>
    <message>
        <source>Copy Result</source>
        <translation>Ergebnis kopieren</translation>
    </message>
    <message>
        <source>Copies the whole page to the clipboard</source>
        <translation>Kopiert die ganze Seite in die Zwischenablage</translation>
    </message>
    <message>
        <source>Save Result</source>
        <translation>Ergebnis speichern</translation>
    </message>
    <message>
        <source>Saves the page in a file</source>
        <translation>Speichert die Seite in einer Datei</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Shows the page in the web browser</source>
        <translation>Zeigt die Seite im Webbrowser</translation>
    </message>
    <message>
        <source>Maker&apos;s web site</source>
        <translation>Website des Herstellers</translation>
    </message>
    <message>
        <source>Opens the maker&apos;s web site in the web browser</source>
        <translation>Öffnet die Website des Herstellers im Webbrowser</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How much of the text is read and converted</source>
        <translation>Wie viel des Textes gelesen und umgewandelt ist</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stops the work and leaves both panes as they were</source>
        <translation>Bricht die Arbeit ab und lässt beide Felder, wie sie waren</translation>
    </message>
</context>
<context>
    <name>scribolt::ErrorMessage</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Die Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Die Datei %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Unable to write to %1; the new content is kept in %2</source>
        <translation>In %1 kann nicht geschrieben werden; der neue Inhalt ist in %2 aufbewahrt</translation>
    </message>
    <message>
        <source>%1 is too large to open (%2 MB; the limit is %3 MB)</source>
        <translation>%1 ist zu groß zum Öffnen (%2 MB; die Grenze liegt bei %3 MB)</translation>
    </message>
    <message>
        <source>There is not enough memory to finish this work.</source>
        <translation>Der Speicher reicht nicht, um diese Arbeit zu beenden.</translation>
    </message>
    <message>
        <source>The recovery copy %1 cannot be used: the copy of the text file its page was made of, %2, is missing or damaged. The recovery copy is left as it is.</source>
        <translation>Die Wiederherstellungskopie %1 kann nicht verwendet werden: Die Kopie der Textdatei, aus der ihre Seite erstellt wurde, %2, fehlt oder ist beschädigt. Die Wiederherstellungskopie bleibt, wie sie ist.</translation>
    </message>
</context>
<context>
    <name>scribolt::HelpWindow</name>
    <message>
        <source>Scribolt Help</source>
        <translation>Scribolt-Hilfe</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>How to use Scribolt: what the conversion does, the window, its keys, the command line and its files</source>
        <translation>So benutzen Sie Scribolt: was die Umwandlung macht, das Fenster, seine Tasten, die Befehlszeile und die Dateien des Programms</translation>
    </message>
    <message>
        <source>&lt;p&gt;Scribolt turns plain text into a simple web page. Type, paste, open or drop a text file, press &lt;b&gt;Make Web Page&lt;/b&gt;, and the page appears in the lower pane, where its HTML tags are coloured while you finish it by hand.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Scribolt macht aus einfachem Text eine schlichte Webseite. Tippen oder fügen Sie Text ein, öffnen Sie eine Textdatei oder ziehen Sie sie ins Fenster, klicken Sie auf &lt;b&gt;Webseite erstellen&lt;/b&gt;, und die Seite erscheint im unteren Bereich. Dort werden ihre HTML-Tags farbig hervorgehoben, während Sie die Seite von Hand fertigstellen.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;What the conversion does&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Was die Umwandlung macht&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;ul&gt;&lt;li&gt;HTML tags you type, such as &lt;code&gt;&amp;lt;b&amp;gt;&lt;/code&gt;, and character references, such as &lt;code&gt;&amp;amp;amp;&lt;/code&gt;, pass through unchanged.&lt;/li&gt;&lt;li&gt;&lt;code&gt;@&lt;/code&gt; and &lt;code&gt;.&lt;/code&gt; become &lt;code&gt;&amp;amp;#64;&lt;/code&gt; and &lt;code&gt;&amp;amp;#46;&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;A digit 1 to 9 right after a full stop and before a space becomes a superscript footnote mark: &lt;code&gt;May.1 The&lt;/code&gt; gives &lt;code&gt;May&amp;amp;#46;&amp;lt;sup&amp;gt;1&amp;lt;/sup&amp;gt; The&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Accented letters, and characters a Windows-1252 page cannot hold, become numeric character references: &lt;code&gt;é&lt;/code&gt; gives &lt;code&gt;&amp;amp;#233;&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Every line break starts a paragraph.&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;ul&gt;&lt;li&gt;HTML-Tags, die Sie tippen, etwa &lt;code&gt;&amp;lt;b&amp;gt;&lt;/code&gt;, und Zeichenreferenzen, etwa &lt;code&gt;&amp;amp;amp;&lt;/code&gt;, bleiben unverändert.&lt;/li&gt;&lt;li&gt;&lt;code&gt;@&lt;/code&gt; und &lt;code&gt;.&lt;/code&gt; werden zu &lt;code&gt;&amp;amp;#64;&lt;/code&gt; und &lt;code&gt;&amp;amp;#46;&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Eine Ziffer von 1 bis 9 direkt nach einem Punkt und vor einem Leerzeichen wird zu einer hochgestellten Fußnotenmarke: Aus &lt;code&gt;May.1 The&lt;/code&gt; wird &lt;code&gt;May&amp;amp;#46;&amp;lt;sup&amp;gt;1&amp;lt;/sup&amp;gt; The&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Buchstaben mit Akzent und Zeichen, die eine Windows-1252-Seite nicht aufnehmen kann, werden zu numerischen Zeichenreferenzen: Aus &lt;code&gt;é&lt;/code&gt; wird &lt;code&gt;&amp;amp;#233;&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Jeder Zeilenumbruch beginnt einen neuen Absatz.&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;The page gets a head whose title is the first line in capitals, the first line again as a centred heading, and a fixed footer. An empty first line becomes “Visit” and the maker&apos;s web address.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Die Seite erhält einen Kopf, dessen Titel die erste Zeile in Großbuchstaben ist, die erste Zeile noch einmal als zentrierte Überschrift und eine feste Fußzeile. Eine leere erste Zeile wird zu „Visit“ und der Webadresse des Herstellers.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Working in the window&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Arbeiten im Fenster&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;ul&gt;&lt;li&gt;Type or paste text into the upper pane, or load a text file with &lt;b&gt;Open File&lt;/b&gt;. A file dropped on the window is loaded too: a text file into the upper pane, a page (&lt;code&gt;.htm&lt;/code&gt;, &lt;code&gt;.html&lt;/code&gt;, &lt;code&gt;.shtml&lt;/code&gt;) into the lower pane for editing.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Make Web Page&lt;/b&gt; turns the text into a page in the lower pane.&lt;/li&gt;&lt;li&gt;The lower pane&apos;s context menu inserts tags (headings, bold, lists, a horizontal line, links and more) and offers Undo, Cut, Copy, Paste, Print and Find, which also replaces.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Copy Result&lt;/b&gt; copies the whole page to the clipboard, &lt;b&gt;Save Result&lt;/b&gt; saves it in a file, and &lt;b&gt;Preview&lt;/b&gt; shows it in your web browser.&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;ul&gt;&lt;li&gt;Tippen Sie Text in den oberen Bereich oder fügen Sie ihn dort ein, oder laden Sie eine Textdatei mit &lt;b&gt;Datei öffnen&lt;/b&gt;. Eine auf das Fenster gezogene Datei wird ebenfalls geladen: eine Textdatei in den oberen Bereich, eine Seite (&lt;code&gt;.htm&lt;/code&gt;, &lt;code&gt;.html&lt;/code&gt;, &lt;code&gt;.shtml&lt;/code&gt;) zum Bearbeiten in den unteren.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Webseite erstellen&lt;/b&gt; macht aus dem Text eine Seite im unteren Bereich.&lt;/li&gt;&lt;li&gt;Das Kontextmenü des unteren Bereichs fügt Tags ein (Überschriften, Fettschrift, Listen, eine waagerechte Linie, Links und mehr) und bietet die Befehle Rückgängig, Ausschneiden, Kopieren, Einfügen, Drucken und Suchen, mit dem Sie auch ersetzen können.&lt;/li&gt;&lt;li&gt;&lt;b&gt;Ergebnis kopieren&lt;/b&gt; kopiert die ganze Seite in die Zwischenablage, &lt;b&gt;Ergebnis speichern&lt;/b&gt; speichert sie in einer Datei, und &lt;b&gt;Vorschau&lt;/b&gt; zeigt sie in Ihrem Webbrowser.&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;A text or page over 1 MB is read and converted in the background: a progress bar and &lt;b&gt;Cancel&lt;/b&gt; appear in the button bar, and the panes wait, read-only, until the page is built. &lt;b&gt;Cancel&lt;/b&gt; (or %1) stops the work and leaves both panes as they were.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Ein Text oder eine Seite über 1 MB wird im Hintergrund gelesen und umgewandelt: In der Schaltflächenleiste erscheinen ein Fortschrittsbalken und &lt;b&gt;Abbrechen&lt;/b&gt;, und die Bereiche warten schreibgeschützt, bis die Seite fertig ist. &lt;b&gt;Abbrechen&lt;/b&gt; (oder %1) bricht die Arbeit ab und lässt beide Bereiche, wie sie waren.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;A page you edited and did not save is never lost to a new one: when Make Web Page or a dropped page replaces it, one Undo (%1, or Undo in the menu) brings it back, and Undo again returns to the newer page.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Eine Seite, die Sie bearbeitet und nicht gespeichert haben, geht durch eine neue nie verloren: Ersetzt &lt;b&gt;Webseite erstellen&lt;/b&gt; oder eine hineingezogene Seite sie, holt ein einziges Rückgängig (%1 oder Rückgängig im Menü) sie zurück, und ein weiteres Rückgängig kehrt zur neueren Seite zurück.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Keys&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Tasten&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;ul&gt;&lt;li&gt;&lt;b&gt;%1&lt;/b&gt;: Open File&lt;/li&gt;&lt;li&gt;&lt;b&gt;%2&lt;/b&gt;: Make Web Page&lt;/li&gt;&lt;li&gt;&lt;b&gt;%3&lt;/b&gt;: Save Result&lt;/li&gt;&lt;li&gt;&lt;b&gt;%4&lt;/b&gt;: print the page&lt;/li&gt;&lt;li&gt;&lt;b&gt;%5&lt;/b&gt;: find and replace in the page&lt;/li&gt;&lt;li&gt;&lt;b&gt;%6&lt;/b&gt;: find the next match&lt;/li&gt;&lt;li&gt;&lt;b&gt;%7&lt;/b&gt;: close the window&lt;/li&gt;&lt;li&gt;&lt;b&gt;%8&lt;/b&gt; or the &lt;b&gt;%9&lt;/b&gt; key: the lower pane&apos;s menu, at the caret&lt;/li&gt;&lt;li&gt;&lt;b&gt;%10&lt;/b&gt;: this help&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;ul&gt;&lt;li&gt;&lt;b&gt;%1&lt;/b&gt;: Datei öffnen&lt;/li&gt;&lt;li&gt;&lt;b&gt;%2&lt;/b&gt;: Webseite erstellen&lt;/li&gt;&lt;li&gt;&lt;b&gt;%3&lt;/b&gt;: Ergebnis speichern&lt;/li&gt;&lt;li&gt;&lt;b&gt;%4&lt;/b&gt;: die Seite drucken&lt;/li&gt;&lt;li&gt;&lt;b&gt;%5&lt;/b&gt;: in der Seite suchen und ersetzen&lt;/li&gt;&lt;li&gt;&lt;b&gt;%6&lt;/b&gt;: den nächsten Treffer suchen&lt;/li&gt;&lt;li&gt;&lt;b&gt;%7&lt;/b&gt;: das Fenster schließen&lt;/li&gt;&lt;li&gt;&lt;b&gt;%8&lt;/b&gt; oder die Taste &lt;b&gt;%9&lt;/b&gt;: das Menü des unteren Bereichs, an der Schreibmarke&lt;/li&gt;&lt;li&gt;&lt;b&gt;%10&lt;/b&gt;: diese Hilfe&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;The command line&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Die Befehlszeile&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;ul&gt;&lt;li&gt;&lt;code&gt;scribolt [FILE]&lt;/code&gt; opens the window. A text file given as FILE is converted at once; a page is opened for editing.&lt;/li&gt;&lt;li&gt;&lt;code&gt;scribolt --convert [INPUT...]&lt;/code&gt; converts without a window. One INPUT, or standard input when it is &lt;code&gt;-&lt;/code&gt; or absent, is written to standard output, or to a file with &lt;code&gt;-o OUTPUT&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;With several INPUTs, or with &lt;code&gt;-d FOLDER&lt;/code&gt;, each page is written under its input&apos;s name with &lt;code&gt;.htm&lt;/code&gt; as its last extension, beside the input or in FOLDER.&lt;/li&gt;&lt;li&gt;&lt;code&gt;-j N&lt;/code&gt; converts at most N files at once; &lt;code&gt;--encoding auto|utf-8|windows-1252&lt;/code&gt; says how the inputs are read (&lt;code&gt;auto&lt;/code&gt; by default).&lt;/li&gt;&lt;li&gt;Exit status: 0 on success, 1 when a file cannot be read or written, 2 when the arguments are wrong.&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;ul&gt;&lt;li&gt;&lt;code&gt;scribolt [FILE]&lt;/code&gt; öffnet das Fenster. Eine als FILE angegebene Textdatei wird sofort umgewandelt; eine Seite wird zum Bearbeiten geöffnet.&lt;/li&gt;&lt;li&gt;&lt;code&gt;scribolt --convert [INPUT...]&lt;/code&gt; wandelt ohne Fenster um. Ein einzelner INPUT, oder die Standardeingabe, wenn INPUT &lt;code&gt;-&lt;/code&gt; ist oder fehlt, wird auf die Standardausgabe geschrieben oder mit &lt;code&gt;-o OUTPUT&lt;/code&gt; in eine Datei.&lt;/li&gt;&lt;li&gt;Bei mehreren INPUTs oder mit &lt;code&gt;-d FOLDER&lt;/code&gt; wird jede Seite unter dem Namen ihrer Eingabe gespeichert, mit &lt;code&gt;.htm&lt;/code&gt; als letzter Endung, neben der Eingabe oder in FOLDER.&lt;/li&gt;&lt;li&gt;&lt;code&gt;-j N&lt;/code&gt; wandelt höchstens N Dateien gleichzeitig um; &lt;code&gt;--encoding auto|utf-8|windows-1252&lt;/code&gt; legt fest, wie die Eingaben gelesen werden (Vorgabe: &lt;code&gt;auto&lt;/code&gt;).&lt;/li&gt;&lt;li&gt;Exit-Status: 0 bei Erfolg, 1, wenn eine Datei nicht gelesen oder geschrieben werden kann, 2 bei falschen Argumenten.&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Every option is described in &lt;code&gt;man scribolt&lt;/code&gt; and &lt;code&gt;scribolt --help&lt;/code&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Alle Optionen beschreiben &lt;code&gt;man scribolt&lt;/code&gt; und &lt;code&gt;scribolt --help&lt;/code&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Where Scribolt keeps its files&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Wo Scribolt seine Dateien ablegt&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;ul&gt;&lt;li&gt;The settings (the window&apos;s place and size, and the last folders) are in &lt;code&gt;scribolt.ini&lt;/code&gt;: beside the program when that folder is yours alone and the program is not an installed one, otherwise in &lt;code&gt;~/.config/scribolt/&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Preview writes a &lt;code&gt;temp.html&lt;/code&gt; into a &lt;code&gt;preview-XXXXXX&lt;/code&gt; folder, beside the program under the same rule, otherwise in &lt;code&gt;$XDG_RUNTIME_DIR/scribolt/&lt;/code&gt; (or &lt;code&gt;~/.cache/scribolt/&lt;/code&gt;). Closing the window removes both.&lt;/li&gt;&lt;li&gt;While a page holds unsaved changes, a recovery copy of both panes is kept in &lt;code&gt;$XDG_STATE_HOME/scribolt/&lt;/code&gt; (usually &lt;code&gt;~/.local/state/scribolt/&lt;/code&gt;). Saving the page, or closing without saving, removes it; after a crash, the next start offers to recover it.&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;ul&gt;&lt;li&gt;Die Einstellungen (Lage und Größe des Fensters und die zuletzt benutzten Ordner) stehen in &lt;code&gt;scribolt.ini&lt;/code&gt;: neben dem Programm, wenn dieser Ordner Ihnen allein gehört und das Programm nicht installiert ist, sonst in &lt;code&gt;~/.config/scribolt/&lt;/code&gt;.&lt;/li&gt;&lt;li&gt;Vorschau schreibt eine &lt;code&gt;temp.html&lt;/code&gt; in einen Ordner &lt;code&gt;preview-XXXXXX&lt;/code&gt;, nach derselben Regel neben dem Programm, sonst in &lt;code&gt;$XDG_RUNTIME_DIR/scribolt/&lt;/code&gt; (oder &lt;code&gt;~/.cache/scribolt/&lt;/code&gt;). Beim Schließen des Fensters werden beide entfernt.&lt;/li&gt;&lt;li&gt;Solange eine Seite ungespeicherte Änderungen enthält, wird eine Wiederherstellungskopie beider Bereiche in &lt;code&gt;$XDG_STATE_HOME/scribolt/&lt;/code&gt; (meist &lt;code&gt;~/.local/state/scribolt/&lt;/code&gt;) aufbewahrt. Speichern der Seite oder Schließen ohne Speichern entfernt sie; nach einem Absturz bietet der nächste Start an, sie wiederherzustellen.&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
</context>
<context>
    <name>scribolt::LongWork</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop, and Leave Both Panes as They Were (Esc)</source>
        <translation>Abbrechen und beide Felder lassen, wie sie waren (Esc)</translation>
    </message>
</context>
<context>
    <name>scribolt::MainWindow</name>
    <message>
        <source>The typed text has not been made into a page.
Exit and lose it?</source>
        <translation>Aus dem getippten Text wurde noch keine Seite erstellt.
Beenden und ihn verlieren?</translation>
    </message>
    <message>
        <source>Save, then Exit?</source>
        <translation>Speichern, dann beenden?</translation>
    </message>
    <message>
        <source>Text (DOS,ASCII)</source>
        <translation>Text (DOS,ASCII)</translation>
    </message>
    <message>
        <source>Web (HTML)</source>
        <translation>Web (HTML)</translation>
    </message>
    <message>
        <source>Text (TXT,DOS,ASC)</source>
        <translation>Text (TXT,DOS,ASC)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Browser not Found.
Preview Impossible.</source>
        <translation>Browser nicht gefunden.
Vorschau nicht möglich.</translation>
    </message>
    <message>
        <source>Nothing was printed: the chosen pages lie past the last one.</source>
        <translation>Es wurde nichts gedruckt: Die gewählten Seiten liegen hinter der letzten.</translation>
    </message>
    <message>
        <source>The page holds changes that were not saved, and it is too large to keep for Undo.
Replace it all the same?</source>
        <translation>Die Seite enthält ungespeicherte Änderungen und ist zu groß, um sie für Rückgängig aufzubewahren.
Trotzdem ersetzen?</translation>
    </message>
    <message>
        <source>Open &amp;File</source>
        <translation>&amp;Datei öffnen</translation>
    </message>
    <message>
        <source>Open a Text File, But you can Also Drop a File or Paste Text.</source>
        <translation>Eine Textdatei öffnen; Sie können auch eine Datei hierher ziehen oder Text einfügen.</translation>
    </message>
    <message>
        <source>Make &amp;Web Page</source>
        <translation>&amp;Webseite erstellen</translation>
    </message>
    <message>
        <source>Click to Convert from Text to HTML</source>
        <translation>Klicken, um Text in HTML umzuwandeln</translation>
    </message>
    <message>
        <source>&amp;Copy Result</source>
        <translation>Ergebnis &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy Result for Pasting into Other Programs</source>
        <translation>Ergebnis kopieren, um es in andere Programme einzufügen</translation>
    </message>
    <message>
        <source>&amp;Save Result</source>
        <translation>Ergebnis &amp;speichern</translation>
    </message>
    <message>
        <source>Save Result as an HTML File</source>
        <translation>Ergebnis als HTML-Datei speichern</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Click to Display Result in Your Browser</source>
        <translation>Klicken, um das Ergebnis in Ihrem Browser anzuzeigen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Paragraph &lt;p&gt;</source>
        <translation>Absatz &lt;p&gt;</translation>
    </message>
    <message>
        <source>URL Link</source>
        <translation>URL-Link</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Quorvel Scribolt</source>
        <translation>Quorvel Scribolt</translation>
    </message>
    <message>
        <source>Write or Paste Text, or Drop Text File Here</source>
        <translation>Text schreiben oder einfügen, oder eine Textdatei hierher ziehen</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Aktualisierungen suchen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>%1 Open as Web Page.</source>
        <translation>%1 als Webseite geöffnet.</translation>
    </message>
    <message>
        <source>The recovery copy %1 ends early: the panes hold what it kept, and the rest is missing.</source>
        <translation>Die Wiederherstellungskopie %1 endet vorzeitig: Die Bereiche enthalten, was sie bewahrt hat; der Rest fehlt.</translation>
    </message>
    <message>
        <source>An interrupted save of %1 left its complete page in:
%2</source>
        <translation>Ein abgebrochenes Speichern von %1 hat die vollständige Seite hinterlassen in:
%2</translation>
    </message>
</context>
<context>
    <name>scribolt::QtDialogs</name>
    <message>
        <source>Quorvel Scribolt</source>
        <translation>Quorvel Scribolt</translation>
    </message>
</context>
<context>
    <name>scribolt::RecoveryCopy</name>
    <message>
        <source>the folder is missing, or it is not private to you</source>
        <translation>der Ordner fehlt oder gehört nicht Ihnen allein</translation>
    </message>
    <message>
        <source>the folder is read-only</source>
        <translation>der Ordner ist schreibgeschützt</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the copy could not be written; the disk may be full</source>
        <translation>die Kopie ließ sich nicht schreiben; vielleicht ist der Datenträger voll</translation>
    </message>
    <message>
        <source>Unsaved changes cannot be kept in %1: %2.
Should Scribolt end unexpectedly, they are lost: save the page to keep them.</source>
        <translation>Ungesicherte Änderungen können nicht in %1 bewahrt werden: %2.
Endet Scribolt unerwartet, gehen sie verloren: Speichern Sie die Seite, um sie zu behalten.</translation>
    </message>
    <message>
        <source>The unsaved page could not be kept in %1 nor in any other place: it is lost.</source>
        <translation>Die ungesicherte Seite ließ sich weder in %1 noch an einem anderen Ort bewahren: Sie ist verloren.</translation>
    </message>
    <message>
        <source>The unsaved page could not be kept in %1; it is kept in %2.</source>
        <translation>Die ungesicherte Seite ließ sich nicht in %1 bewahren; sie ist in %2 bewahrt.</translation>
    </message>
</context>
<context>
    <name>scribolt::ReplaceDialog</name>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Suchen nach:</translation>
    </message>
    <message>
        <source>Re&amp;place with:</source>
        <translation>&amp;Ersetzen durch:</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>E&amp;rsetzen</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>&amp;Alle ersetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>scribolt::TagMenu</name>
    <message>
        <source>Headline 5 &lt;h5&gt;</source>
        <translation>Überschrift 5 &lt;h5&gt;</translation>
    </message>
    <message>
        <source>Linebreak &lt;br&gt;</source>
        <translation>Zeilenumbruch &lt;br&gt;</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Zentrieren</translation>
    </message>
    <message>
        <source>Italics &lt;i&gt;</source>
        <translation>Kursiv &lt;i&gt;</translation>
    </message>
    <message>
        <source>Bold &lt;b&gt;</source>
        <translation>Fett &lt;b&gt;</translation>
    </message>
    <message>
        <source>Underline &lt;u&gt;</source>
        <translation>Unterstrichen &lt;u&gt;</translation>
    </message>
    <message>
        <source>pre Footnote</source>
        <translation>vor Fußnote</translation>
    </message>
    <message>
        <source>Superscript</source>
        <translation>Hochgestellt</translation>
    </message>
    <message>
        <source>em-dash</source>
        <translation>Geviertstrich</translation>
    </message>
    <message>
        <source>Unordered List &lt;ul&gt;</source>
        <translation>Ungeordnete Liste &lt;ul&gt;</translation>
    </message>
    <message>
        <source>Ordered List &lt;ol&gt;</source>
        <translation>Geordnete Liste &lt;ol&gt;</translation>
    </message>
    <message>
        <source>List Item &lt;li&gt;</source>
        <translation>Listeneintrag &lt;li&gt;</translation>
    </message>
    <message>
        <source>Horiz. Line &lt;hr&gt;</source>
        <translation>Horiz. Linie &lt;hr&gt;</translation>
    </message>
    <message>
        <source>Picture Link</source>
        <translation>Bildlink</translation>
    </message>
    <message>
        <source>Back - Next</source>
        <translation>Zurück - Weiter</translation>
    </message>
</context>
<context>
    <name>scribolt::WindowSet</name>
    <message>
        <source>a new page</source>
        <translation>eine neue Seite</translation>
    </message>
    <message>
        <source>the page of %1</source>
        <translation>die Seite von %1</translation>
    </message>
    <message>
        <source>Scribolt ended on %1 without saving %2.
Recover it?

No discards it; Cancel keeps it for the next start.</source>
        <translation>Scribolt wurde am %1 beendet, ohne %2 zu speichern.
Wiederherstellen?

Nein verwirft sie; Abbrechen behält sie für den nächsten Start.</translation>
    </message>
    <message>
        <source>%1: the folder is not private to you (it is another user&apos;s, or others may write in it).</source>
        <translation>%1: Der Ordner gehört nicht Ihnen allein (er gehört einem anderen Benutzer, oder andere dürfen darin schreiben).</translation>
    </message>
    <message>
        <source>%1: not a file of your own that only you may read (mode 0600).</source>
        <translation>%1: keine eigene Datei, die nur Sie lesen dürfen (Modus 0600).</translation>
    </message>
    <message>
        <source>%1: its lock file is a link, a folder or another user&apos;s; remove the lock file to have the copy offered.</source>
        <translation>%1: Ihre Sperrdatei ist eine Verknüpfung, ein Ordner oder gehört einem anderen Benutzer; entfernen Sie die Sperrdatei, damit die Kopie angeboten wird.</translation>
    </message>
    <message>
        <source>These recovery copies are not offered, and were left as they are:

%1</source>
        <translation>Diese Wiederherstellungskopien werden nicht angeboten und blieben unverändert:

%1</translation>
    </message>
</context>
</TS>
