<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>(no character)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Speak as this character</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filter</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Click: into the chat entry; double-click or Enter: send</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Edit…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Loading a character</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Could not load it: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pasting a chat palette</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The character's name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open a character</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Characters (*.json *.txt);;All files (*)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1: too large</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Removing a character</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove %1?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filter the chat palette</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat palette</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::CharacterEditor</name>
    <message>
        <source>Editing a character</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat &amp;palette</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pa&amp;rameters</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Status</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::ChatLogView</name>
    <message>
        <source>New lines ↓ (%1)</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::ChatTabBar</name>
    <message>
        <source>All</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::ConnectDialog</name>
    <message>
        <source>Connection settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Connect mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>CLIENT mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>SERVER mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>IP address</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Port No.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>User Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Code page</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Game system</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Reconnect by itself</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Encrypt (TLS)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The port number is a whole number from 0 to 65535.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Web page for browsers, port</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The web page's port is a whole number from 0 to 65535.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The web page needs a port of its own.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Web page port</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>GM password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Join as game master</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remember passwords</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::FindBar</name>
    <message>
        <source>Search the log</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Close the search</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::GameMasterScreen</name>
    <message>
        <source>Game master screen</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Command</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Comment</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Revealed</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Reveal</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Secret results</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::GameSystemMenu</name>
    <message>
        <source>&amp;Game system</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::HelpMenu</name>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;About tablelink</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;tablelink %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Links the players of a tabletop role-playing game over the network.&lt;/p&gt;&lt;p&gt;Copyright © 2026 The tablelink developers&lt;br&gt;Free software under the MIT licence: you may use, copy, change and pass it on, with the copyright and licence notice.&lt;/p&gt;</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>About tablelink</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::LogMenu</name>
    <message>
        <source>&amp;Log</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save log…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Times of the lines</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>[hh:mm]</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>[hh:mm:ss]</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Write the log to a file (from the next connection)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sound when my name is called</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::MainWindow</name>
    <message>
        <source>&amp;Connect</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Disconnect</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>PlayMode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Toolbar</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Connection</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save log</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>HTML (*.html *.htm);;Text (*.txt);;All files (*)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Tabs</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Edit tabs…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Whispers reach the game master too</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Edit tabs</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The tabs' names, separated by commas (at most 8, each up to 16 characters):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Log file stopped</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>GM</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>C&amp;haracter</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Characters and chat palette</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <source>%n participant(s) at the table. End the server?</source>
        <translation><numerusform>%n participant is at the table. End the server?</numerusform><numerusform>%n participants are at the table. End the server?</numerusform></translation>
    </message>
    <message>
        <source>tablelink — Server (port %1)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>tablelink — %1 @ %2:%3</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Client Mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Server Mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Player Mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>GameMaster Mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Game master</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat tabs</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat log</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Participants</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chat entry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 / Web %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The passwords could not be kept in %1; they hold until tablelink ends.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::OpeningAdvice</name>
    <message>
        <source>Port %1 is in use by another program, perhaps another tablelink. Choose another port, such as %2, or end the program that holds it (ss -ltnp 'sport = :%1' names it).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Port %1 is reserved for the system's services. Choose a port from 1024 to 65535, such as 2000.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 answered, but nothing listens on port %2: the server has not been started, it serves on another port, or a firewall on its computer refuses the connection. Ask the game master for the port and to start serving.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 cannot be reached: the address may be wrong, a firewall may drop the connection, or the server is behind a router that does not forward port %2 to it. Check the address with the game master.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The host name %1 has no address: check its spelling, or enter the server's IP address.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::ParticipantMenu</name>
    <message>
        <source>Remove from the table…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ban from the table…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Reason, shown to %1 (may be empty):</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::PasswordPrompt</name>
    <message>
        <source>The table at %1 asks for the game master's password.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The table at %1 is protected by a password.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The server refused the game master's password. You take part as a player until it takes the right one.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The server at %1 refused the password.</source>
        <translation type="unfinished" />
    </message>
    <message numerus="yes">
        <source>Too many tries from this address. The server takes the next one in %n second(s).</source>
        <translation><numerusform>Too many tries from this address. The server takes the next one in %n second.</numerusform><numerusform>Too many tries from this address. The server takes the next one in %n seconds.</numerusform></translation>
    </message>
    <message>
        <source>This server takes no game master's password; you take part as a player.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Game master's password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Table password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remember passwords</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Prove</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Join</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>GM password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>tablelink::TextZoom</name>
    <message>
        <source>Larger text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smaller text</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Normal text size</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>
