<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关于</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内部版本号 %1 %2 构建</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>版权所有 © 2023-%1 奥凡模拟器，保留所有权利。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppUtil2</name>
    <message>
        <source>启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开网址：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开文件夹：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法在服务器上登记本机，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CardStatus</name>
    <message>
        <source>已安装</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未安装</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载中</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClassifyWidget</name>
    <message>
        <source>ClassifyWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>排序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关键字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入关键字（按Backspace弹出搜索历史）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>推荐</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最热</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索关键字不能包含“|”</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ContactUsDialog</name>
    <message>
        <source>官网：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QQ群：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>客服QQ：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>邮箱：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联系我们</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法获取联系方式：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadMgrWidget</name>
    <message>
        <source>开始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>清空</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取下载列表，显示的仍是之前的内容：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>勾选的任务中没有已暂停或失败的任务</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>勾选的任务中没有等待或正在下载的任务</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请先勾选下载任务</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有可以清空的下载记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认清空下载记录？未完成的下载会保留在列表中。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadReason</name>
    <message>
        <source>下载地址无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器上找不到要下载的文件（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器拒绝了下载（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器出错了，请稍后重试（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器无法提供要下载的文件（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器没有告知要下载的文件的大小，无法下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器给出的文件大小超出了可以下载的范围</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法下载：文件的保存位置不在它的文件夹内</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>组件【%1】已不在服务提供的组件列表中，无法下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>组件【%1】已不在服务提供的组件列表中，无法安装</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>写入文件失败（%1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件大小不符</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件校验失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：无法加载解压组件 libarchive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包已损坏或不完整</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包已损坏，其中没有任何文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”已损坏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”有密码保护，无法解压</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”不是可以安全解压的普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中有无法识别的文件名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包已损坏，其中不止一项名为“%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：压缩包中的“%1”名字过长，截短后与另一个文件重名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败：无法写入“%1”（%2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压缩失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法启动组件【%1】的安装程序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>组件【%1】的安装程序未结束就被停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>组件【%1】的安装程序已结束，但 Wine 前缀 %2 中没有该组件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器发来的数据超出了它告知的文件大小（%1），下载已停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建文件夹（%1）：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建下载文件（%1）：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘空间不足：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法写入文件（%1）：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法保存下载的文件（%1）：%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadWidget</name>
    <message>
        <source>暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>运行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>就绪</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>准备下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取下载地址失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不存在该游戏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmuItemWidget</name>
    <message>
        <source>重置配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>卸载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认删除模拟器【%1】?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟器卸载失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认重置配置？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法运行模拟器“%1”：%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmulatorUtil</name>
    <message>
        <source>请先关闭上个游戏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全部机种</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows 程序无法打开名为“%1”的文件或文件夹，请改名后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>还没有从服务取得模拟器【%1】的下载地址，请检查网络后重新打开软件。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”是 Windows 程序，需要 Wine 才能运行，但没有找到 Wine。请安装 Wine 后再试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到程序“%1”，请重新下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有运行程序“%1”的权限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>系统无法启动程序“%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>程序启动后随即出错退出（退出代码 %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟器没有可以运行的程序，请重新下载模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法把游戏文件复制到模拟器的文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟器未能完成启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏程序不在游戏的文件夹中，请重新下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法启动“%1”：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有此平台的模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到游戏文件（它所在的磁盘或网络位置可能未连接）：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法把游戏文件复制到模拟器的文件夹（%3）：%1 → %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>操作没有成功（原因不明）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FeaturedWidget</name>
    <message>
        <source>FeaturedWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本周热榜</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>购买手柄</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开微信扫一扫</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>总热榜</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>格斗热榜</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>射击热榜</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>赛车热榜</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>动作热榜</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>奥凡推荐</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最新上架</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>描述</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入问题描述，可点击正文按钮提交截图，方便我们排查问题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>联系方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手机号码（非必填）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QQ号码（非必填）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图片文件 (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反馈中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入描述内容</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反馈成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>反馈失败(%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GameInfoDialog</name>
    <message>
        <source>名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>原名：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏介绍</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏截图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏信息</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GameItem</name>
    <message>
        <source>获取</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GameUtil</name>
    <message>
        <source>不存在游戏文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本地游戏数量已达上限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法移动文件（%3）：%1 → %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法复制文件（%3）：%1 → %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GamepadTestDialog</name>
    <message>
        <source>手柄个数：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>震动测试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手柄1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手柄2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手柄3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手柄4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接教程</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手柄测试</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InputDialog</name>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LeftNavWidget</name>
    <message>
        <source>LeftNavWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏精选</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏分类</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>我的游戏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载管理</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>展开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>收起</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryNotice</name>
    <message>
        <source>游戏库数据库是只读的，更改无法保存：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏库数据库正被另一个程序占用，请关闭该程序后重试：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘空间不足，游戏库数据库无法保存更改：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏库数据库已损坏，请重新打开软件以新建游戏库（原文件会保留）：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法使用游戏库数据库 %1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏库数据库是只读的：
%1
可以浏览和启动游戏，但对游戏库的更改不会被保存。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏库中有无法读取的记录，已跳过（详见日志），其余内容照常显示。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryScan</name>
    <message>
        <source>写入游戏库失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingWidget</name>
    <message>
        <source>加载中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>处理超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>离线</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoadingWidget2</name>
    <message>
        <source>加载中</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已最小化到托盘</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索(Ctrl + F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>用户中心</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手柄测试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查看游戏信息</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入游戏ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>盘 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取下载地址失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取游戏路径失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择游戏盘</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动游戏后，若游戏提示缺少XXX.dll，请在【设置】-&gt;【必备组件】中下载。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有此平台的模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>组件【%1】安装成功后又不见了：Wine 没能把它保存在前缀 %2 中。请检查该文件夹及其中的注册表文件（system.reg、user.reg）是否可写，然后在【设置】-&gt;【必备组件】中重新安装。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>、</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已存在模拟器下载任务</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载模拟器中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”下载失败。%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>MessageBox</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBox2</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModuleItemWidget</name>
    <message>
        <source>组件名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已安装</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>描述</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装时，将会重启系统，确认安装？</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MyGameItem</name>
    <message>
        <source>删除</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取游戏路径失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认删除【%1】？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件未能全部删除：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除游戏记录失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入新游戏名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据库中不存在该游戏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>修改成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹中还有其他游戏，文件已保留：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹不是这个游戏自己的文件夹，文件已保留：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏列表在确认期间已刷新，【%1】未删除，请重新操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到游戏文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到这些文件：
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹无法访问，文件未删除：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹不是本程序创建的，文件已保留：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，它的文件夹已被换成了别的文件夹或链接，文件已保留：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>找不到【%1】的文件（它们所在的磁盘或网络位置可能未连接）。删除只会把它从游戏库中移除，找不到的文件不会被删除，仍留在：%2
确认删除？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除，只删除了本程序放入的文件，文件夹和其他文件已保留：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏已从游戏库删除；早期版本没有记录它的文件夹是否由本程序创建，文件已保留：%1</source>
    </message>
    <message>
        <source>游戏名称不能为空白，请输入一个名称</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MyGameWidget</name>
    <message>
        <source>全部</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本地</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按时间</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>按名称</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请输入关键字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏资源扫描</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入游戏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>处理中 (%1/%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请选择模拟器类型</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>扫描中...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>有 %1 个游戏的文件不在当前下载目录（%2）的游戏文件夹中。扫描后它们将从“我的游戏”中移除，文件仍保留在磁盘上。
是否继续扫描？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取游戏库失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewItem</name>
    <message>
        <source>获取</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OV</name>
    <message>
        <source>奥凡模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>日文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>英文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>韩文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中文</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>动作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>射击</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>格斗</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>赛车</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>角色扮演</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>益智</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>体育</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>冒险</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OVHttp</name>
    <message>
        <source>成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>登录已失效，请重新打开软件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（请重新打开软件）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器未能完成请求，请稍后重试（代码 %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器的回答无法识别，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器上找不到请求的内容（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器拒绝了请求（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器出错了，请稍后重试（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器无法处理请求（HTTP %1）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法读取要上传的文件（%2）：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OvApplication</name>
    <message>
        <source>操作失败，请稍后重试。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OvUtil</name>
    <message>
        <source>更新服务地址无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器版本号错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本地版本号错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法使用下载文件夹“%1”：它所在的磁盘或网络位置可能未连接。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法使用下载文件夹“%1”（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgramEnd</name>
    <message>
        <source>下载任务还未完成：软件关闭后下载会暂停，重新打开软件后可在“下载管理”中继续。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>组件【%1】正在安装：软件关闭会中断安装，重新打开软件后可在“下载管理”中继续。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”所需的组件正在安装：软件关闭会中断安装，之后用到时会重新安装。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认退出？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>是否立即重新打开软件？</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressButton</name>
    <message>
        <source>启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>获取</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>就绪</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解压中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装中</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QrDialog</name>
    <message>
        <source>购买手柄</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>微信扫一扫</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingDialog</name>
    <message>
        <source>常规设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟器设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>必备组件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开源许可</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开机自启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭应用时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最小化到托盘</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出应用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏操作</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>游戏手柄</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>键盘</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载路径</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动时检查</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>立即检查</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>主题</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浅色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>深色</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无效下载路径，请重新设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>读取模拟器列表失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改语言需重新打开软件后才生效，是否立即重新打开？</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更改主题需重新打开软件后才生效，是否立即重新打开？</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SourceDialog</name>
    <message>
        <source>SourceDialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载即代表同意</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>《免责声明》</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下载</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索结果</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>来自%1的分享</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>大小：%1M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本次搜索结果由%1提供</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartupChecks</name>
    <message>
        <source>游戏库数据库已损坏，无法读取。原文件已移至
%1
并已新建一个空的游戏库。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开游戏库数据库
%1
（%2）。
请检查磁盘空间和文件权限，然后重新打开软件。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法确认是否已有一个奥凡模拟器在运行：无法使用“%1”（%2）。为保护您的设置和游戏库，软件将退出。请检查或移走它，再启动本程序。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开游戏库数据库。
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>奥凡模拟器已在另一个登录会话中运行，并正在使用同一个数据文件夹（%1）。一个数据文件夹同时只能由一个奥凡模拟器使用，以免游戏库和下载记录互相覆盖。请先在另一个会话中退出它，再启动本程序。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemErrors</name>
    <message>
        <source>原因不明</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同一位置有一个同名的文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>路径中的一部分是文件而不是文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同一位置已有同名的文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件超过了系统允许的大小</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件正在被使用</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>路径中的链接过多</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>系统错误 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Systray</name>
    <message>
        <source>显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>退出</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TipDialog</name>
    <message>
        <source>不再提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TitleBarCtrlWidget</name>
    <message>
        <source>TitleBarCtrlWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最小化</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最大化</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TransportErrors</name>
    <message>
        <source>无法连接到服务器，请检查网络后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与服务器的连接中断了，请重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接服务器超时，请检查网络后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法与服务器建立安全连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器转向的次数过多</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>请求已取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网络请求失败，请重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器的证书未通过验证，无法建立安全连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器的应答大得异常，已停止接收，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>服务器没有及时应答，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>当前版本不再提示更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>更新</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装程序的下载地址无效</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>奥凡模拟器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>安装程序启动失败，请稍后重试</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserInfoWidget</name>
    <message>
        <source>UserInfoWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   购买手柄</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   意见反馈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   联系我们</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   关于QT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   关于</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   帮助</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>复制用户名成功</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
