<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>QWidgetTextControl</name>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::CharacterDock</name>
    <message>
        <source>Character</source>
        <translation>キャラクター</translation>
    </message>
    <message>
        <source>(no character)</source>
        <translation>(キャラクターなし)</translation>
    </message>
    <message>
        <source>Speak as this character</source>
        <translation>このキャラクターとして話す</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>絞り込み</translation>
    </message>
    <message>
        <source>Click: into the chat entry; double-click or Enter: send</source>
        <translation>クリックで入力欄へ、ダブルクリックか Enter で送信</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新規</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>貼り付け</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>開く…</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>編集…</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>書き出し</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Loading a character</source>
        <translation>キャラクターの読み込み</translation>
    </message>
    <message>
        <source>Could not load it: %1</source>
        <translation>読み込めませんでした: %1</translation>
    </message>
    <message>
        <source>Pasting a chat palette</source>
        <translation>チャットパレットの貼り付け</translation>
    </message>
    <message>
        <source>The character's name</source>
        <translation>キャラクターの名前</translation>
    </message>
    <message>
        <source>Open a character</source>
        <translation>キャラクターを開く</translation>
    </message>
    <message>
        <source>Characters (*.json *.txt);;All files (*)</source>
        <translation>キャラクター (*.json *.txt);;すべて (*)</translation>
    </message>
    <message>
        <source>%1: too large</source>
        <translation>%1: 大きすぎます</translation>
    </message>
    <message>
        <source>Removing a character</source>
        <translation>キャラクターの削除</translation>
    </message>
    <message>
        <source>Remove %1?</source>
        <translation>%1 を削除しますか?</translation>
    </message>
    <message>
        <source>Filter the chat palette</source>
        <translation>チャットパレットの絞り込み</translation>
    </message>
    <message>
        <source>Chat palette</source>
        <translation>チャットパレット</translation>
    </message>
</context>
<context>
    <name>tablelink::CharacterEditor</name>
    <message>
        <source>Editing a character</source>
        <translation>キャラクターの編集</translation>
    </message>
    <message>
        <source>&amp;Name</source>
        <translation>名前(&amp;N)</translation>
    </message>
    <message>
        <source>Chat &amp;palette</source>
        <translation>チャットパレット(&amp;P)</translation>
    </message>
    <message>
        <source>Pa&amp;rameters</source>
        <translation>パラメータ(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Status</source>
        <translation>ステータス(&amp;S)</translation>
    </message>
</context>
<context>
    <name>tablelink::ChatLogView</name>
    <message>
        <source>New lines ↓ (%1)</source>
        <translation>新しい発言 ↓ (%1)</translation>
    </message>
</context>
<context>
    <name>tablelink::ChatTabBar</name>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
</context>
<context>
    <name>tablelink::ConnectDialog</name>
    <message>
        <source>Web page for browsers, port</source>
        <translation>ブラウザー用ウェブページ、ポート</translation>
    </message>
    <message>
        <source>The web page's port is a whole number from 0 to 65535.</source>
        <translation>ウェブページのポート番号は 0～65535 の整数です。</translation>
    </message>
    <message>
        <source>The web page needs a port of its own.</source>
        <translation>ウェブページには専用のポートが必要です。</translation>
    </message>
    <message>
        <source>Connection settings</source>
        <translation>接続設定</translation>
    </message>
    <message>
        <source>Connect mode</source>
        <translation>接続モード</translation>
    </message>
    <message>
        <source>CLIENT mode</source>
        <translation>クライアントモード</translation>
    </message>
    <message>
        <source>SERVER mode</source>
        <translation>サーバーモード</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP アドレス</translation>
    </message>
    <message>
        <source>Port No.</source>
        <translation>ポート番号</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>ユーザー名</translation>
    </message>
    <message>
        <source>Code page</source>
        <translation>文字コード</translation>
    </message>
    <message>
        <source>Game system</source>
        <translation>ゲームシステム</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Reconnect by itself</source>
        <translation>切れたら自動で再接続する</translation>
    </message>
    <message>
        <source>Encrypt (TLS)</source>
        <translation>暗号化 (TLS)</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>The port number is a whole number from 0 to 65535.</source>
        <translation>ポート番号は 0～65535 の整数です。</translation>
    </message>
    <message>
        <source>Web page port</source>
        <translation>ウェブページのポート</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>GM password</source>
        <translation>GMパスワード</translation>
    </message>
    <message>
        <source>Join as game master</source>
        <translation>GM として参加</translation>
    </message>
    <message>
        <source>Remember passwords</source>
        <translation>パスワードを記憶する</translation>
    </message>
</context>
<context>
    <name>tablelink::FindBar</name>
    <message>
        <source>Search the log</source>
        <translation>ログを検索</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>見つかりません</translation>
    </message>
    <message>
        <source>Close the search</source>
        <translation>検索を閉じる</translation>
    </message>
</context>
<context>
    <name>tablelink::GameMasterScreen</name>
    <message>
        <source>Game master screen</source>
        <translation>ゲームマスター画面</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>コマンド</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>番号</translation>
    </message>
    <message>
        <source>Revealed</source>
        <translation>公開済み</translation>
    </message>
    <message>
        <source>Reveal</source>
        <translation>公開</translation>
    </message>
    <message>
        <source>Secret results</source>
        <translation>シークレットダイスの結果</translation>
    </message>
</context>
<context>
    <name>tablelink::GameSystemMenu</name>
    <message>
        <source>&amp;Game system</source>
        <translation>ゲームシステム(&amp;G)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
</context>
<context>
    <name>tablelink::HelpMenu</name>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About tablelink</source>
        <translation>tablelink について(&amp;A)</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;tablelink %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Links the players of a tabletop role-playing game over the network.&lt;/p&gt;&lt;p&gt;Copyright © 2026 The tablelink developers&lt;br&gt;Free software under the MIT licence: you may use, copy, change and pass it on, with the copyright and licence notice.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;tablelink %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;テーブルトーク RPG のプレイヤーをネットワークでつなぎます。&lt;/p&gt;&lt;p&gt;Copyright © 2026 The tablelink developers&lt;br&gt;MIT ライセンスのフリーソフトウェアです。著作権表示とライセンス表示を添えれば、使用・複製・改変・再配布ができます。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About tablelink</source>
        <translation>tablelink について</translation>
    </message>
</context>
<context>
    <name>tablelink::LogMenu</name>
    <message>
        <source>&amp;Log</source>
        <translation>ログ(&amp;L)</translation>
    </message>
    <message>
        <source>Save log…</source>
        <translation>ログを保存…</translation>
    </message>
    <message>
        <source>Times of the lines</source>
        <translation>時刻の表示</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>[hh:mm]</source>
        <translation>[時:分]</translation>
    </message>
    <message>
        <source>[hh:mm:ss]</source>
        <translation>[時:分:秒]</translation>
    </message>
    <message>
        <source>Write the log to a file (from the next connection)</source>
        <translation>ログをファイルに書く (次の接続から)</translation>
    </message>
    <message>
        <source>Sound when my name is called</source>
        <translation>名前を呼ばれたら音で知らせる</translation>
    </message>
</context>
<context>
    <name>tablelink::MainWindow</name>
    <message>
        <source>%1 / Web %2</source>
        <translation>%1 / Web %2</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>接続する(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation>切断する(&amp;D)</translation>
    </message>
    <message>
        <source>PlayMode</source>
        <translation>ゲームマスター画面</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>ツールバー</translation>
    </message>
    <message>
        <source>&amp;Connection</source>
        <translation>接続(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <source>Save log</source>
        <translation>ログを保存</translation>
    </message>
    <message>
        <source>HTML (*.html *.htm);;Text (*.txt);;All files (*)</source>
        <translation>HTML (*.html *.htm);;テキスト (*.txt);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>&amp;Tabs</source>
        <translation>タブ(&amp;T)</translation>
    </message>
    <message>
        <source>Edit tabs…</source>
        <translation>タブを編集…</translation>
    </message>
    <message>
        <source>Whispers reach the game master too</source>
        <translation>秘話をゲームマスターにも届ける</translation>
    </message>
    <message>
        <source>Edit tabs</source>
        <translation>タブを編集</translation>
    </message>
    <message>
        <source>The tabs' names, separated by commas (at most 8, each up to 16 characters):</source>
        <translation>タブの名前をコンマで区切って (最大 8 個、各 16 文字まで):</translation>
    </message>
    <message>
        <source>Log file stopped</source>
        <translation>ログファイル停止</translation>
    </message>
    <message>
        <source>GM</source>
        <translation>GM</translation>
    </message>
    <message>
        <source>C&amp;haracter</source>
        <translation>キャラクター(&amp;K)</translation>
    </message>
    <message>
        <source>Characters and chat palette</source>
        <translation>キャラクターとチャットパレット</translation>
    </message>
    <message numerus="yes">
        <source>%n participant(s) at the table. End the server?</source>
        <translation><numerusform>%n 人が参加中です。サーバーを終了しますか?</numerusform></translation>
    </message>
    <message>
        <source>tablelink — Server (port %1)</source>
        <translation>tablelink — サーバー (ポート %1)</translation>
    </message>
    <message>
        <source>tablelink — %1 @ %2:%3</source>
        <translation>tablelink — %1 @ %2:%3</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Client Mode</source>
        <translation>クライアントモード</translation>
    </message>
    <message>
        <source>Server Mode</source>
        <translation>サーバーモード</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>再接続中…</translation>
    </message>
    <message>
        <source>Player Mode</source>
        <translation>プレイヤーモード</translation>
    </message>
    <message>
        <source>GameMaster Mode</source>
        <translation>ゲームマスターモード</translation>
    </message>
    <message>
        <source>Game master</source>
        <translation>ゲームマスター</translation>
    </message>
    <message>
        <source>Chat tabs</source>
        <translation>チャットのタブ</translation>
    </message>
    <message>
        <source>Chat log</source>
        <translation>チャットログ</translation>
    </message>
    <message>
        <source>Participants</source>
        <translation>参加者</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>自分の名前</translation>
    </message>
    <message>
        <source>Chat entry</source>
        <translation>発言の入力欄</translation>
    </message>
    <message>
        <source>The passwords could not be kept in %1; they hold until tablelink ends.</source>
        <translation>パスワードを %1 に保存できませんでした。tablelink を終了するまでは有効です。</translation>
    </message>
</context>
<context>
    <name>tablelink::OpeningAdvice</name>
    <message>
        <source>Port %1 is in use by another program, perhaps another tablelink. Choose another port, such as %2, or end the program that holds it (ss -ltnp 'sport = :%1' names it).</source>
        <translation>ポート %1 は別のプログラムが使っています (別の tablelink かもしれません)。%2 などほかのポートを選ぶか、使っているプログラムを終了してください (ss -ltnp 'sport = :%1' で分かります)。</translation>
    </message>
    <message>
        <source>Port %1 is reserved for the system's services. Choose a port from 1024 to 65535, such as 2000.</source>
        <translation>ポート %1 はシステムのサービス用です。1024～65535 のポート (たとえば 2000) を選んでください。</translation>
    </message>
    <message>
        <source>%1 answered, but nothing listens on port %2: the server has not been started, it serves on another port, or a firewall on its computer refuses the connection. Ask the game master for the port and to start serving.</source>
        <translation>%1 は応答しましたが、ポート %2 で待ち受けているものがありません。サーバーが開始されていないか、別のポートで開いているか、サーバーのコンピューターのファイアウォールが接続を拒んでいます。ゲームマスターにポート番号を確かめ、サーバーを開始してもらってください。</translation>
    </message>
    <message>
        <source>%1 cannot be reached: the address may be wrong, a firewall may drop the connection, or the server is behind a router that does not forward port %2 to it. Check the address with the game master.</source>
        <translation>%1 に届きません。アドレスが違うか、ファイアウォールが接続を捨てているか、サーバーの前のルーターがポート %2 をサーバーへ転送していません。ゲームマスターにアドレスを確かめてください。</translation>
    </message>
    <message>
        <source>The host name %1 has no address: check its spelling, or enter the server's IP address.</source>
        <translation>ホスト名 %1 のアドレスが見つかりません。つづりを確かめるか、サーバーの IP アドレスを入力してください。</translation>
    </message>
</context>
<context>
    <name>tablelink::ParticipantMenu</name>
    <message>
        <source>Remove from the table…</source>
        <translation>卓から外す…</translation>
    </message>
    <message>
        <source>Ban from the table…</source>
        <translation>卓から締め出す (BAN)…</translation>
    </message>
    <message>
        <source>Reason, shown to %1 (may be empty):</source>
        <translation>理由 (%1 に表示されます。空でも可):</translation>
    </message>
</context>
<context>
    <name>tablelink::PasswordPrompt</name>
    <message>
        <source>The table at %1 asks for the game master's password.</source>
        <translation>%1 の卓はゲームマスターのパスワードを求めています。</translation>
    </message>
    <message>
        <source>The table at %1 is protected by a password.</source>
        <translation>%1 の卓はパスワードで保護されています。</translation>
    </message>
    <message>
        <source>The server refused the game master's password. You take part as a player until it takes the right one.</source>
        <translation>サーバーがゲームマスターのパスワードを拒否しました。正しいパスワードが受け入れられるまで、プレイヤーとして参加します。</translation>
    </message>
    <message>
        <source>The server at %1 refused the password.</source>
        <translation>%1 のサーバーがパスワードを拒否しました。</translation>
    </message>
    <message numerus="yes">
        <source>Too many tries from this address. The server takes the next one in %n second(s).</source>
        <translation><numerusform>このアドレスからの試行が多すぎます。%n 秒後に次の試行を受け付けます。</numerusform></translation>
    </message>
    <message>
        <source>This server takes no game master's password; you take part as a player.</source>
        <translation>このサーバーはゲームマスターのパスワードを受け付けません。プレイヤーとして参加します。</translation>
    </message>
    <message>
        <source>Game master's password</source>
        <translation>ゲームマスターのパスワード</translation>
    </message>
    <message>
        <source>Table password</source>
        <translation>卓のパスワード</translation>
    </message>
    <message>
        <source>Remember passwords</source>
        <translation>パスワードを記憶する</translation>
    </message>
    <message>
        <source>Prove</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>参加</translation>
    </message>
    <message>
        <source>GM password</source>
        <translation>GMパスワード</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
</context>
<context>
    <name>tablelink::TextZoom</name>
    <message>
        <source>Larger text</source>
        <translation>文字を大きく</translation>
    </message>
    <message>
        <source>Smaller text</source>
        <translation>文字を小さく</translation>
    </message>
    <message>
        <source>Normal text size</source>
        <translation>文字を標準の大きさに</translation>
    </message>
</context>
</TS>
