<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>内部版本号 %1 %2 构建</source>
        <translation>Build %1, built %2</translation>
    </message>
    <message>
        <source>版权所有 © 2023-%1 奥凡模拟器，保留所有权利。</source>
        <translation>Copyright © 2023-%1 Orvane. All rights reserved.</translation>
    </message>
</context>
<context>
    <name>AppUtil2</name>
    <message>
        <source>启动</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>无法打开网址：%1</source>
        <translation>Could not open the address: %1</translation>
    </message>
    <message>
        <source>无法打开文件夹：%1</source>
        <translation>Could not open the folder: %1</translation>
    </message>
    <message>
        <source>无法在服务器上登记本机，请稍后重试</source>
        <translation>This computer could not be registered with the server. Try again later.</translation>
    </message>
</context>
<context>
    <name>CardStatus</name>
    <message>
        <source>已安装</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>未安装</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>下载中</source>
        <translation>Downloading</translation>
    </message>
</context>
<context>
    <name>ClassifyWidget</name>
    <message>
        <source>ClassifyWidget</source>
        <translation>ClassifyWidget</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>模拟器</source>
        <translation>Emulator</translation>
    </message>
    <message>
        <source>关键字</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>请输入关键字（按Backspace弹出搜索历史）</source>
        <translation>Enter a keyword (Backspace shows your search history)</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>推荐</source>
        <translation>Recommended</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Newest</translation>
    </message>
    <message>
        <source>最热</source>
        <translation>Hottest</translation>
    </message>
    <message>
        <source>搜索关键字不能包含“|”</source>
        <translation>A keyword cannot contain “|”</translation>
    </message>
</context>
<context>
    <name>ContactUsDialog</name>
    <message>
        <source>官网：</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>QQ群：</source>
        <translation>QQ group:</translation>
    </message>
    <message>
        <source>客服QQ：</source>
        <translation>Support QQ:</translation>
    </message>
    <message>
        <source>邮箱：</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation>Contact us</translation>
    </message>
    <message>
        <source>复制成功</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>无法获取联系方式：%1</source>
        <translation>The contact information could not be loaded: %1</translation>
    </message>
</context>
<context>
    <name>DownloadMgrWidget</name>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Removed</translation>
    </message>
    <message>
        <source>无法读取下载列表，显示的仍是之前的内容：%1</source>
        <translation>The download list cannot be read; what is shown is as it was before: %1</translation>
    </message>
    <message>
        <source>勾选的任务中没有已暂停或失败的任务</source>
        <translation>None of the ticked downloads is paused or failed</translation>
    </message>
    <message>
        <source>勾选的任务中没有等待或正在下载的任务</source>
        <translation>None of the ticked downloads is waiting or downloading</translation>
    </message>
    <message>
        <source>请先勾选下载任务</source>
        <translation>Tick the downloads first</translation>
    </message>
    <message>
        <source>没有可以清空的下载记录</source>
        <translation>The download list is already empty</translation>
    </message>
    <message>
        <source>确认清空下载记录？未完成的下载会保留在列表中。</source>
        <translation>Clear the download list? Downloads that have not finished stay in it.</translation>
    </message>
</context>
<context>
    <name>DownloadReason</name>
    <message>
        <source>下载地址无效</source>
        <translation>The download address is not valid</translation>
    </message>
    <message>
        <source>服务器上找不到要下载的文件（HTTP %1）</source>
        <translation>The file to download is not on the server (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器拒绝了下载（HTTP %1）</source>
        <translation>The server refused the download (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器出错了，请稍后重试（HTTP %1）</source>
        <translation>The server ran into an error. Try again later (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器无法提供要下载的文件（HTTP %1）</source>
        <translation>The server cannot provide the file to download (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器没有告知要下载的文件的大小，无法下载</source>
        <translation>The server did not state the size of the file: it cannot be downloaded</translation>
    </message>
    <message>
        <source>服务器给出的文件大小超出了可以下载的范围</source>
        <translation>The server gave a file size too large to download</translation>
    </message>
    <message>
        <source>无法下载：文件的保存位置不在它的文件夹内</source>
        <translation>Cannot download: the file would be saved outside its folder</translation>
    </message>
    <message>
        <source>组件【%1】已不在服务提供的组件列表中，无法下载</source>
        <translation>The service no longer lists the component “%1”: it cannot be downloaded</translation>
    </message>
    <message>
        <source>组件【%1】已不在服务提供的组件列表中，无法安装</source>
        <translation>The service no longer lists the component “%1”: it cannot be installed</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>No space left on the disk</translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小</source>
        <translation>The file is larger than the system allows</translation>
    </message>
    <message>
        <source>写入文件失败（%1）</source>
        <translation>Cannot write the file (%1)</translation>
    </message>
    <message>
        <source>文件大小不符</source>
        <translation>File size mismatch</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Cannot save the file</translation>
    </message>
    <message>
        <source>文件校验失败</source>
        <translation>File check failed</translation>
    </message>
    <message>
        <source>解压缩失败：无法加载解压组件 libarchive</source>
        <translation>Unpacking failed: the unpacking library libarchive cannot be loaded</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包已损坏或不完整</source>
        <translation>Unpacking failed: the archive is damaged or incomplete</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包已损坏，其中没有任何文件</source>
        <translation>Unpacking failed: the archive is damaged: it holds no file</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”已损坏</source>
        <translation>Unpacking failed: “%1” in the archive is damaged</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”有密码保护，无法解压</source>
        <translation>Unpacking failed: “%1” in the archive is protected by a password</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”不是可以安全解压的普通文件</source>
        <translation>Unpacking failed: “%1” in the archive is not a plain file that can be unpacked safely</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中有无法识别的文件名</source>
        <translation>Unpacking failed: the archive holds a file name that cannot be read</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包已损坏，其中不止一项名为“%1”</source>
        <translation>Unpacking failed: the archive is damaged: more than one of its entries is named “%1”</translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”名字过长，截短后与另一个文件重名</source>
        <translation>Unpacking failed: the name of “%1” in the archive is too long, and once shortened it is the name of another file</translation>
    </message>
    <message>
        <source>解压缩失败：无法写入“%1”（%2）</source>
        <translation>Unpacking failed: cannot write “%1” (%2)</translation>
    </message>
    <message>
        <source>解压缩失败</source>
        <translation>Unpacking failed</translation>
    </message>
    <message>
        <source>无法启动组件【%1】的安装程序</source>
        <translation>The installer of the component “%1” could not be started</translation>
    </message>
    <message>
        <source>组件【%1】的安装程序未结束就被停止</source>
        <translation>The installer of the component “%1” was stopped before it finished</translation>
    </message>
    <message>
        <source>组件【%1】的安装程序已结束，但 Wine 前缀 %2 中没有该组件</source>
        <translation>The installer of the component “%1” ended, but the component is not in the Wine prefix %2</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>服务器发来的数据超出了它告知的文件大小（%1），下载已停止</source>
        <translation>The server sent more than the file size it announced (%1), so the download was stopped.</translation>
    </message>
    <message>
        <source>无法创建文件夹（%1）：%2</source>
        <translation>Cannot create the folder (%1): %2</translation>
    </message>
    <message>
        <source>无法创建下载文件（%1）：%2</source>
        <translation>Cannot create the download file (%1): %2</translation>
    </message>
    <message>
        <source>磁盘空间不足：%1</source>
        <translation>No space left on the disk: %1</translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小：%1</source>
        <translation>The file is larger than the system allows: %1</translation>
    </message>
    <message>
        <source>无法写入文件（%1）：%2</source>
        <translation>Cannot write the file (%1): %2</translation>
    </message>
    <message>
        <source>无法保存下载的文件（%1）：%2</source>
        <translation>Cannot save the downloaded file (%1): %2</translation>
    </message>
</context>
<context>
    <name>DownloadWidget</name>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>准备下载</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>解压中</source>
        <translation>Unpacking</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>下载成功</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>已删除</source>
        <translation>Removed</translation>
    </message>
    <message>
        <source>获取下载地址失败</source>
        <translation>Could not get the download address</translation>
    </message>
    <message>
        <source>不存在该游戏</source>
        <translation>This game no longer exists</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
</context>
<context>
    <name>EmuItemWidget</name>
    <message>
        <source>重置配置</source>
        <translation>Reset mappings</translation>
    </message>
    <message>
        <source>卸载</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>确认删除模拟器【%1】?</source>
        <translation>Remove the emulator [%1]?</translation>
    </message>
    <message>
        <source>模拟器卸载失败</source>
        <translation>The emulator could not be removed</translation>
    </message>
    <message>
        <source>确认重置配置？</source>
        <translation>Reset the key mappings?</translation>
    </message>
    <message>
        <source>无法运行模拟器“%1”：%2</source>
        <translation>Could not run emulator “%1”: %2</translation>
    </message>
</context>
<context>
    <name>EmulatorUtil</name>
    <message>
        <source>请先关闭上个游戏</source>
        <translation>Please close the previous game first</translation>
    </message>
    <message>
        <source>全部机种</source>
        <translation>All platforms</translation>
    </message>
    <message>
        <source>Windows 程序无法打开名为“%1”的文件或文件夹，请改名后再试</source>
        <translation>A Windows program cannot open the file or folder named “%1”. Rename it and try again.</translation>
    </message>
    <message>
        <source>还没有从服务取得模拟器【%1】的下载地址，请检查网络后重新打开软件。</source>
        <translation>Emulator “%1” has no download address yet: check the network and restart the program.</translation>
    </message>
    <message>
        <source>“%1”是 Windows 程序，需要 Wine 才能运行，但没有找到 Wine。请安装 Wine 后再试</source>
        <translation>“%1” is a Windows program and needs Wine, which was not found. Install Wine and try again.</translation>
    </message>
    <message>
        <source>找不到程序“%1”，请重新下载</source>
        <translation>Program “%1” was not found. Download it again.</translation>
    </message>
    <message>
        <source>没有运行程序“%1”的权限</source>
        <translation>No permission to run program “%1”.</translation>
    </message>
    <message>
        <source>系统无法启动程序“%1”</source>
        <translation>The system could not start program “%1”.</translation>
    </message>
    <message>
        <source>程序启动后随即出错退出（退出代码 %1）</source>
        <translation>The program ended with an error right after it started (exit code %1).</translation>
    </message>
    <message>
        <source>模拟器没有可以运行的程序，请重新下载模拟器</source>
        <translation>The emulator has no program that can be run. Download the emulator again.</translation>
    </message>
    <message>
        <source>无法把游戏文件复制到模拟器的文件夹</source>
        <translation>Could not copy the game file into the emulator&apos;s folder.</translation>
    </message>
    <message>
        <source>模拟器未能完成启动</source>
        <translation>The emulator could not finish starting.</translation>
    </message>
    <message>
        <source>游戏程序不在游戏的文件夹中，请重新下载</source>
        <translation>The game&apos;s program is not in the game&apos;s folder. Download the game again.</translation>
    </message>
    <message>
        <source>无法启动“%1”：%2</source>
        <translation>Could not start “%1”: %2</translation>
    </message>
    <message>
        <source>没有此平台的模拟器</source>
        <translation>There is no emulator for this platform</translation>
    </message>
    <message>
        <source>找不到游戏文件（它所在的磁盘或网络位置可能未连接）：%1</source>
        <translation>its game file cannot be found (the disk or network location it is on may not be connected): %1</translation>
    </message>
    <message>
        <source>无法把游戏文件复制到模拟器的文件夹（%3）：%1 → %2</source>
        <translation>Could not copy the game file into the emulator&apos;s folder (%3): %1 → %2</translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>操作没有成功（原因不明）</source>
        <translation>The action did not succeed (cause unknown)</translation>
    </message>
</context>
<context>
    <name>FeaturedWidget</name>
    <message>
        <source>FeaturedWidget</source>
        <translation>FeaturedWidget</translation>
    </message>
    <message>
        <source>本周热榜</source>
        <translation>Hot this week</translation>
    </message>
    <message>
        <source>购买手柄</source>
        <translation>Buy a gamepad</translation>
    </message>
    <message>
        <source>打开微信扫一扫</source>
        <translation>Scan with WeChat</translation>
    </message>
    <message>
        <source>总热榜</source>
        <translation>Top overall</translation>
    </message>
    <message>
        <source>格斗热榜</source>
        <translation>Top fighting</translation>
    </message>
    <message>
        <source>射击热榜</source>
        <translation>Top shooting</translation>
    </message>
    <message>
        <source>赛车热榜</source>
        <translation>Top racing</translation>
    </message>
    <message>
        <source>动作热榜</source>
        <translation>Top action</translation>
    </message>
    <message>
        <source>奥凡推荐</source>
        <translation>Orvane picks</translation>
    </message>
    <message>
        <source>最新上架</source>
        <translation>New arrivals</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>请输入问题描述，可点击正文按钮提交截图，方便我们排查问题</source>
        <translation>Describe the problem; add screenshots below to help us find it</translation>
    </message>
    <message>
        <source>联系方式</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>手机号码（非必填）</source>
        <translation>Mobile number (optional)</translation>
    </message>
    <message>
        <source>QQ号码（非必填）</source>
        <translation>QQ number (optional)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Choose pictures</translation>
    </message>
    <message>
        <source>图片文件 (%1)</source>
        <translation>Pictures (%1)</translation>
    </message>
    <message>
        <source>反馈中</source>
        <translation>Sending feedback</translation>
    </message>
    <message>
        <source>请输入描述内容</source>
        <translation>Please describe the problem</translation>
    </message>
    <message>
        <source>反馈成功</source>
        <translation>Feedback sent</translation>
    </message>
    <message>
        <source>反馈失败(%1)</source>
        <translation>Feedback failed (%1)</translation>
    </message>
</context>
<context>
    <name>GameInfoDialog</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>原名：</source>
        <translation>Original name:</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>游戏介绍</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>游戏截图</source>
        <translation>Screenshots</translation>
    </message>
    <message>
        <source>游戏信息</source>
        <translation>Game information</translation>
    </message>
</context>
<context>
    <name>GameItem</name>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
</context>
<context>
    <name>GameUtil</name>
    <message>
        <source>不存在游戏文件</source>
        <translation>No game file found</translation>
    </message>
    <message>
        <source>本地游戏数量已达上限</source>
        <translation>The number of local games has reached its limit</translation>
    </message>
    <message>
        <source>无法移动文件（%3）：%1 → %2</source>
        <translation>Cannot move the file (%3): %1 → %2</translation>
    </message>
    <message>
        <source>无法复制文件（%3）：%1 → %2</source>
        <translation>Cannot copy the file (%3): %1 → %2</translation>
    </message>
</context>
<context>
    <name>GamepadTestDialog</name>
    <message>
        <source>手柄个数：</source>
        <translation>Gamepads:</translation>
    </message>
    <message>
        <source>震动测试</source>
        <translation>Vibration test</translation>
    </message>
    <message>
        <source>手柄1</source>
        <translation>Pad 1</translation>
    </message>
    <message>
        <source>手柄2</source>
        <translation>Pad 2</translation>
    </message>
    <message>
        <source>手柄3</source>
        <translation>Pad 3</translation>
    </message>
    <message>
        <source>手柄4</source>
        <translation>Pad 4</translation>
    </message>
    <message>
        <source>连接教程</source>
        <translation>How to connect</translation>
    </message>
    <message>
        <source>手柄测试</source>
        <translation>Gamepad test</translation>
    </message>
</context>
<context>
    <name>InputDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>LeftNavWidget</name>
    <message>
        <source>LeftNavWidget</source>
        <translation>LeftNavWidget</translation>
    </message>
    <message>
        <source>游戏精选</source>
        <translation>Featured</translation>
    </message>
    <message>
        <source>游戏分类</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>我的游戏</source>
        <translation>My games</translation>
    </message>
    <message>
        <source>下载管理</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>展开</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>收起</source>
        <translation>Collapse</translation>
    </message>
</context>
<context>
    <name>LibraryNotice</name>
    <message>
        <source>游戏库数据库是只读的，更改无法保存：%1</source>
        <translation>The game library database is read-only; changes cannot be saved: %1</translation>
    </message>
    <message>
        <source>游戏库数据库正被另一个程序占用，请关闭该程序后重试：%1</source>
        <translation>The game library database is in use by another program; close that program and try again: %1</translation>
    </message>
    <message>
        <source>磁盘空间不足，游戏库数据库无法保存更改：%1</source>
        <translation>No space left on the disk; the game library database cannot save changes: %1</translation>
    </message>
    <message>
        <source>游戏库数据库已损坏，请重新打开软件以新建游戏库（原文件会保留）：%1</source>
        <translation>The game library database is damaged; restart Orvane to start a new library (the old file is kept): %1</translation>
    </message>
    <message>
        <source>无法使用游戏库数据库 %1（%2）</source>
        <translation>Cannot use the game library database %1 (%2)</translation>
    </message>
    <message>
        <source>游戏库数据库是只读的：
%1
可以浏览和启动游戏，但对游戏库的更改不会被保存。</source>
        <translation>The game library database is read-only:
%1
You can browse and play games, but changes to your library will not be saved.</translation>
    </message>
    <message>
        <source>游戏库中有无法读取的记录，已跳过（详见日志），其余内容照常显示。</source>
        <translation>Some library entries cannot be read and were skipped (see the log); the rest is shown as usual.</translation>
    </message>
</context>
<context>
    <name>LibraryScan</name>
    <message>
        <source>写入游戏库失败</source>
        <translation>Could not write the game library</translation>
    </message>
</context>
<context>
    <name>LoadingWidget</name>
    <message>
        <source>加载中</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>处理超时</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Loading failed</translation>
    </message>
</context>
<context>
    <name>LoadingWidget2</name>
    <message>
        <source>加载中</source>
        <translation>Loading</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>已最小化到托盘</source>
        <translation>Minimized to the tray</translation>
    </message>
    <message>
        <source>搜索(Ctrl + F)</source>
        <translation>Search (Ctrl + F)</translation>
    </message>
    <message>
        <source>用户中心</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>手柄测试</source>
        <translation>Gamepad test</translation>
    </message>
    <message>
        <source>查看游戏信息</source>
        <translation>Game information</translation>
    </message>
    <message>
        <source>请输入游戏ID</source>
        <translation>Enter the game ID</translation>
    </message>
    <message>
        <source>盘 %1</source>
        <translation>Disc %1</translation>
    </message>
    <message>
        <source>获取下载地址失败</source>
        <translation>Could not get the download address</translation>
    </message>
    <message>
        <source>获取游戏路径失败</source>
        <translation>Could not find the game files</translation>
    </message>
    <message>
        <source>请选择游戏盘</source>
        <translation>Choose the game disc</translation>
    </message>
    <message>
        <source>启动游戏后，若游戏提示缺少XXX.dll，请在【设置】-&gt;【必备组件】中下载。</source>
        <translation>If the game reports a missing XXX.dll after it starts, download it under Settings -&gt; Components.</translation>
    </message>
    <message>
        <source>没有此平台的模拟器</source>
        <translation>There is no emulator for this platform</translation>
    </message>
    <message>
        <source>组件【%1】安装成功后又不见了：Wine 没能把它保存在前缀 %2 中。请检查该文件夹及其中的注册表文件（system.reg、user.reg）是否可写，然后在【设置】-&gt;【必备组件】中重新安装。</source>
        <translation>The component “%1” was installed but is gone again: Wine could not keep it in the prefix %2. Check that this folder and its registry files (system.reg, user.reg) can be written, then install it again under Settings -&gt; Components.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>已存在模拟器下载任务</source>
        <translation>The emulator is already being downloaded</translation>
    </message>
    <message>
        <source>下载模拟器中</source>
        <translation>Downloading the emulator</translation>
    </message>
    <message>
        <source>“%1”下载失败。%2</source>
        <translation>Download of “%1” failed. %2</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>MessageBox</source>
        <translation>MessageBox</translation>
    </message>
</context>
<context>
    <name>MessageBox2</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>ModuleItemWidget</name>
    <message>
        <source>组件名</source>
        <translation>Component</translation>
    </message>
    <message>
        <source>已安装</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>安装</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>修复</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>安装中</source>
        <translation>Installing</translation>
    </message>
    <message>
        <source>安装时，将会重启系统，确认安装？</source>
        <translation>The system restarts during the installation. Install now?</translation>
    </message>
</context>
<context>
    <name>MyGameItem</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>获取游戏路径失败</source>
        <translation>Could not find the game&apos;s files</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确认删除【%1】？</source>
        <translation>Delete “%1”?</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件未能全部删除：%1</source>
        <translation>The game was removed from the library, but not all of its files could be deleted: %1</translation>
    </message>
    <message>
        <source>删除游戏记录失败</source>
        <translation>Could not delete the game from the library</translation>
    </message>
    <message>
        <source>请输入新游戏名称</source>
        <translation>Enter the game&apos;s new name</translation>
    </message>
    <message>
        <source>数据库中不存在该游戏</source>
        <translation>The game is not in the library</translation>
    </message>
    <message>
        <source>修改失败</source>
        <translation>Rename failed</translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation>Renamed</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹中还有其他游戏，文件已保留：%1</source>
        <translation>The game was removed from the library; its folder holds other games, so the files were kept: %1</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹不是这个游戏自己的文件夹，文件已保留：%1</source>
        <translation>The game was removed from the library; its folder is not the game&apos;s own folder, so the files were kept: %1</translation>
    </message>
    <message>
        <source>游戏列表在确认期间已刷新，【%1】未删除，请重新操作</source>
        <translation>The game list was refreshed while you were asked: “%1” was not removed. Please try again</translation>
    </message>
    <message>
        <source>找不到游戏文件</source>
        <translation>Game files not found</translation>
    </message>
    <message>
        <source>找不到这些文件：
%1</source>
        <translation>These files cannot be found:
%1</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹无法访问，文件未删除：%1</source>
        <translation>The game was removed from the library; its folder cannot be reached, so no file was deleted: %1</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹不是本程序创建的，文件已保留：%1</source>
        <translation>The game was removed from the library; its folder was not made by this program, so the files were kept: %1</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹已被换成了别的文件夹或链接，文件已保留：%1</source>
        <translation>The game was removed from the library; another folder or a link now stands where its folder was, so the files were kept: %1</translation>
    </message>
    <message>
        <source>找不到【%1】的文件（它们所在的磁盘或网络位置可能未连接）。删除只会把它从游戏库中移除，找不到的文件不会被删除，仍留在：%2
确认删除？</source>
        <translation>The files of “%1” cannot be found (the disk or network place they are on may not be connected). Removing it only takes it out of the library: the files that cannot be found are not deleted and stay in: %2
Remove it?</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，只删除了本程序放入的文件，文件夹和其他文件已保留：%1</source>
        <translation>The game was removed from the library; only the files this program put there were deleted, the folder and the other files were kept: %1</translation>
    </message>
    <message>
        <source>游戏已从游戏库删除；早期版本没有记录它的文件夹是否由本程序创建，文件已保留：%1</source>
        <translation>The game was removed from the library; an earlier version did not record whether this program made its folder, so the files were kept: %1</translation>
    </message>
    <message>
        <source>游戏名称不能为空白，请输入一个名称</source>
        <translation>The game&apos;s name cannot be blank. Type a name.</translation>
    </message>
</context>
<context>
    <name>MyGameWidget</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>本地</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>按时间</source>
        <translation>By time</translation>
    </message>
    <message>
        <source>按名称</source>
        <translation>By name</translation>
    </message>
    <message>
        <source>模拟器</source>
        <translation>Emulator</translation>
    </message>
    <message>
        <source>请输入关键字</source>
        <translation>Enter a keyword</translation>
    </message>
    <message>
        <source>游戏资源扫描</source>
        <translation>Scan folders</translation>
    </message>
    <message>
        <source>导入游戏</source>
        <translation>Import games</translation>
    </message>
    <message>
        <source>处理中 (%1/%2)</source>
        <translation>Processing (%1/%2)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>请选择模拟器类型</source>
        <translation>Choose the platform</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>扫描中...</source>
        <translation>Scanning...</translation>
    </message>
    <message>
        <source>有 %1 个游戏的文件不在当前下载目录（%2）的游戏文件夹中。扫描后它们将从“我的游戏”中移除，文件仍保留在磁盘上。
是否继续扫描？</source>
        <translation>The files of %1 game(s) are not in the game folders of the current download folder (%2). After the scan these games leave “My Games”; their files stay on the disk.
Scan anyway?</translation>
    </message>
    <message>
        <source>读取游戏库失败</source>
        <translation>Could not read the game library</translation>
    </message>
</context>
<context>
    <name>NewItem</name>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
</context>
<context>
    <name>OV</name>
    <message>
        <source>奥凡模拟器</source>
        <translation>Orvane</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>日文</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>韩文</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>动作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>射击</source>
        <translation>Shooting</translation>
    </message>
    <message>
        <source>格斗</source>
        <translation>Fighting</translation>
    </message>
    <message>
        <source>赛车</source>
        <translation>Racing</translation>
    </message>
    <message>
        <source>角色扮演</source>
        <translation>Role-playing</translation>
    </message>
    <message>
        <source>益智</source>
        <translation>Puzzle</translation>
    </message>
    <message>
        <source>体育</source>
        <translation>Sports</translation>
    </message>
    <message>
        <source>冒险</source>
        <translation>Adventure</translation>
    </message>
</context>
<context>
    <name>OVHttp</name>
    <message>
        <source>成功</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>登录已失效，请重新打开软件</source>
        <translation>Your sign-in has expired. Restart Orvane.</translation>
    </message>
    <message>
        <source>（请重新打开软件）</source>
        <translation> (restart Orvane)</translation>
    </message>
    <message>
        <source>服务器未能完成请求，请稍后重试（代码 %1）</source>
        <translation>The server could not complete the request. Try again later (code %1)</translation>
    </message>
    <message>
        <source>服务器的回答无法识别，请稍后重试</source>
        <translation>The server&apos;s answer could not be read. Try again later</translation>
    </message>
    <message>
        <source>服务器上找不到请求的内容（HTTP %1）</source>
        <translation>What was asked for is not on the server (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器拒绝了请求（HTTP %1）</source>
        <translation>The server refused the request (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器出错了，请稍后重试（HTTP %1）</source>
        <translation>The server ran into an error. Try again later (HTTP %1)</translation>
    </message>
    <message>
        <source>服务器无法处理请求（HTTP %1）</source>
        <translation>The server cannot handle the request (HTTP %1)</translation>
    </message>
    <message>
        <source>无法读取要上传的文件（%2）：%1</source>
        <translation>Cannot read the file to upload (%2): %1</translation>
    </message>
</context>
<context>
    <name>OvApplication</name>
    <message>
        <source>操作失败，请稍后重试。</source>
        <translation>The operation failed. Please try again later.</translation>
    </message>
</context>
<context>
    <name>OvUtil</name>
    <message>
        <source>更新服务地址无效</source>
        <translation>The update service address is not valid</translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation>You have the latest version</translation>
    </message>
    <message>
        <source>服务器版本号错误</source>
        <translation>The server&apos;s version number is malformed</translation>
    </message>
    <message>
        <source>本地版本号错误</source>
        <translation>The local version number is malformed</translation>
    </message>
    <message>
        <source>无法使用下载文件夹“%1”：它所在的磁盘或网络位置可能未连接。</source>
        <translation>The download folder “%1” cannot be used: the disk or network place it is on may not be connected.</translation>
    </message>
    <message>
        <source>无法使用下载文件夹“%1”（%2）。</source>
        <translation>The download folder “%1” cannot be used (%2).</translation>
    </message>
</context>
<context>
    <name>ProgramEnd</name>
    <message>
        <source>下载任务还未完成：软件关闭后下载会暂停，重新打开软件后可在“下载管理”中继续。</source>
        <translation>Downloads are not finished: they pause when Orvane closes, and you can go on with them under Downloads once it is open again.</translation>
    </message>
    <message>
        <source>组件【%1】正在安装：软件关闭会中断安装，重新打开软件后可在“下载管理”中继续。</source>
        <translation>The component “%1” is being installed: closing Orvane interrupts the install, and you can go on with it under Downloads once Orvane is open again.</translation>
    </message>
    <message>
        <source>“%1”所需的组件正在安装：软件关闭会中断安装，之后用到时会重新安装。</source>
        <translation>A component that “%1” needs is being installed: closing Orvane interrupts the install, which runs again when the component is next needed.</translation>
    </message>
    <message>
        <source>确认退出？</source>
        <translation>Quit now?</translation>
    </message>
    <message>
        <source>是否立即重新打开软件？</source>
        <translation>Restart now?</translation>
    </message>
</context>
<context>
    <name>ProgressButton</name>
    <message>
        <source>启动</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>解压中</source>
        <translation>Unpack</translation>
    </message>
    <message>
        <source>安装中</source>
        <translation>Install</translation>
    </message>
</context>
<context>
    <name>QrDialog</name>
    <message>
        <source>购买手柄</source>
        <translation>Buy a gamepad</translation>
    </message>
    <message>
        <source>微信扫一扫</source>
        <translation>Scan with WeChat</translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>常规设置</source>
        <translation>General</translation>
    </message>
    <message>
        <source>模拟器设置</source>
        <translation>Emulators</translation>
    </message>
    <message>
        <source>必备组件</source>
        <translation>Components</translation>
    </message>
    <message>
        <source>开源许可</source>
        <translation>Licences</translation>
    </message>
    <message>
        <source>启动设置</source>
        <translation>Start-up</translation>
    </message>
    <message>
        <source>开机自启动</source>
        <translation>Start with the system</translation>
    </message>
    <message>
        <source>关闭应用时</source>
        <translation>When closing</translation>
    </message>
    <message>
        <source>最小化到托盘</source>
        <translation>Minimise to tray</translation>
    </message>
    <message>
        <source>退出应用</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>游戏操作</source>
        <translation>Game controls</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>游戏手柄</source>
        <translation>Gamepad</translation>
    </message>
    <message>
        <source>键盘</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>下载路径</source>
        <translation>Download folder</translation>
    </message>
    <message>
        <source>更改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>启动时检查</source>
        <translation>Check at start-up</translation>
    </message>
    <message>
        <source>手动更新</source>
        <translation>Manually</translation>
    </message>
    <message>
        <source>立即检查</source>
        <translation>Check now</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>无效下载路径，请重新设置</source>
        <translation>Invalid download folder. Please choose another one</translation>
    </message>
    <message>
        <source>读取模拟器列表失败</source>
        <translation>The emulator list could not be read</translation>
    </message>
    <message>
        <source>更改语言需重新打开软件后才生效，是否立即重新打开？</source>
        <translation>The new language takes effect after a restart. Restart now?</translation>
    </message>
    <message>
        <source>更改主题需重新打开软件后才生效，是否立即重新打开？</source>
        <translation>The new theme takes effect after a restart. Restart now?</translation>
    </message>
</context>
<context>
    <name>SourceDialog</name>
    <message>
        <source>SourceDialog</source>
        <translation>SourceDialog</translation>
    </message>
    <message>
        <source>下载即代表同意</source>
        <translation>Downloading means you accept the </translation>
    </message>
    <message>
        <source>《免责声明》</source>
        <translation>disclaimer</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>搜索结果</source>
        <translation>Search result</translation>
    </message>
    <message>
        <source>来自%1的分享</source>
        <translation>Shared by %1</translation>
    </message>
    <message>
        <source>大小：%1M</source>
        <translation>Size: %1 MB</translation>
    </message>
    <message>
        <source>本次搜索结果由%1提供</source>
        <translation>This result was provided by %1</translation>
    </message>
</context>
<context>
    <name>StartupChecks</name>
    <message>
        <source>游戏库数据库已损坏，无法读取。原文件已移至
%1
并已新建一个空的游戏库。</source>
        <translation>The game library database was damaged and could not be read. The old file was moved to
%1
and a new, empty library was created.</translation>
    </message>
    <message>
        <source>无法打开游戏库数据库
%1
（%2）。
请检查磁盘空间和文件权限，然后重新打开软件。</source>
        <translation>The game library database
%1
cannot be opened (%2).
Check the free disk space and the file permissions, then start Orvane again.</translation>
    </message>
    <message>
        <source>数据文件夹</source>
        <translation>the data folder</translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>无法确认是否已有一个奥凡模拟器在运行：无法使用“%1”（%2）。为保护您的设置和游戏库，软件将退出。请检查或移走它，再启动本程序。</source>
        <translation>Cannot tell whether Orvane is already running: “%1” cannot be used (%2). Orvane will close to protect your settings and library. Check it or move it away, then start Orvane again.</translation>
    </message>
    <message>
        <source>无法打开游戏库数据库。
%1</source>
        <translation>Cannot open the game library database.
%1</translation>
    </message>
    <message>
        <source>奥凡模拟器已在另一个登录会话中运行，并正在使用同一个数据文件夹（%1）。一个数据文件夹同时只能由一个奥凡模拟器使用，以免游戏库和下载记录互相覆盖。请先在另一个会话中退出它，再启动本程序。</source>
        <translation>Orvane is already running in another login session and is using the same data folder (%1). Only one copy of Orvane can use a data folder at a time, so that neither overwrites the other&apos;s library and downloads. Quit it in the other session first, then start Orvane again.</translation>
    </message>
</context>
<context>
    <name>SystemErrors</name>
    <message>
        <source>原因不明</source>
        <translation>cause unknown</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>同一位置有一个同名的文件夹</source>
        <translation>a folder of the same name is in the way</translation>
    </message>
    <message>
        <source>路径中的一部分是文件而不是文件夹</source>
        <translation>part of the path is a file, not a folder</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>the file or folder does not exist</translation>
    </message>
    <message>
        <source>同一位置已有同名的文件</source>
        <translation>a file of the same name is already there</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>the disk quota is exceeded</translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小</source>
        <translation>the file is larger than the system allows</translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation>a disk read or write error</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>文件正在被使用</source>
        <translation>the file is in use</translation>
    </message>
    <message>
        <source>路径中的链接过多</source>
        <translation>too many links in the path</translation>
    </message>
    <message>
        <source>系统错误 %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
</context>
<context>
    <name>Systray</name>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>TipDialog</name>
    <message>
        <source>不再提示</source>
        <translation>Do not show again</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>TitleBarCtrlWidget</name>
    <message>
        <source>TitleBarCtrlWidget</source>
        <translation>TitleBarCtrlWidget</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>TransportErrors</name>
    <message>
        <source>无法连接到服务器，请检查网络后重试</source>
        <translation>The server cannot be reached. Check the network and try again.</translation>
    </message>
    <message>
        <source>与服务器的连接中断了，请重试</source>
        <translation>The connection to the server was cut. Try again.</translation>
    </message>
    <message>
        <source>连接服务器超时，请检查网络后重试</source>
        <translation>The connection to the server timed out. Check the network and try again.</translation>
    </message>
    <message>
        <source>无法与服务器建立安全连接</source>
        <translation>No secure connection to the server could be made.</translation>
    </message>
    <message>
        <source>服务器转向的次数过多</source>
        <translation>The server redirected too many times.</translation>
    </message>
    <message>
        <source>请求已取消</source>
        <translation>The request was cancelled.</translation>
    </message>
    <message>
        <source>网络请求失败，请重试</source>
        <translation>The network request failed. Try again.</translation>
    </message>
    <message>
        <source>服务器的证书未通过验证，无法建立安全连接</source>
        <translation>The server&apos;s certificate did not pass verification: no secure connection could be made.</translation>
    </message>
    <message>
        <source>服务器的应答大得异常，已停止接收，请稍后重试</source>
        <translation>The server&apos;s answer was unusually large and was not taken in. Try again later</translation>
    </message>
    <message>
        <source>服务器没有及时应答，请稍后重试</source>
        <translation>The server did not answer in time. Try again later</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>当前版本不再提示更新</source>
        <translation>Don&apos;t remind me of this version</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>安装程序的下载地址无效</source>
        <translation>The installer&apos;s address is not valid</translation>
    </message>
    <message>
        <source>奥凡模拟器</source>
        <translation>Orvane</translation>
    </message>
    <message>
        <source>安装程序启动失败，请稍后重试</source>
        <translation>The installer could not be started. Please try again later</translation>
    </message>
</context>
<context>
    <name>UserInfoWidget</name>
    <message>
        <source>UserInfoWidget</source>
        <translation>UserInfoWidget</translation>
    </message>
    <message>
        <source>   设置</source>
        <translation>   Settings</translation>
    </message>
    <message>
        <source>   购买手柄</source>
        <translation>   Buy a gamepad</translation>
    </message>
    <message>
        <source>   意见反馈</source>
        <translation>   Feedback</translation>
    </message>
    <message>
        <source>   联系我们</source>
        <translation>   Contact us</translation>
    </message>
    <message>
        <source>   关于QT</source>
        <translation>   About Qt</translation>
    </message>
    <message>
        <source>   关于</source>
        <translation>   About</translation>
    </message>
    <message>
        <source>   帮助</source>
        <translation>   Help</translation>
    </message>
    <message>
        <source>复制用户名成功</source>
        <translation>User name copied</translation>
    </message>
</context>
</TS>
