/*
 * Holds the user guide's topics as one function-local static list, built on the first call to
 * topics() and shared by every caller through a const reference. Each topic entry sets the Topic
 * fields in order: icon name, title, accent colour, admin-only flag and its list of steps, each
 * given as a title and a body. Eight topics are marked admin-only and five are not. Bodies are
 * plain user-facing text, and some of them quote figures, such as a 5-minute background sync and
 * sending within 3 seconds, that are only literals here. If sync behaviour changes elsewhere, this
 * text must be edited by hand to match.
 */
#include "core/guide/guide_texts.h"

namespace guide_texts {

// The guide's fixed text: 13 topics, 59 steps.
const QList<Topic>& topics() {
    // Since C++11, a static local like this one is initialised exactly once, even if several
    // threads call topics() at the same time. Steps appear in the order the guide shows them. The
    // sync indicator body is the only one with embedded "\n" line breaks and emoji bullets, so a
    // view that collapses newlines would run its bullet lines together.
    static const QList<Topic> all{
        {QStringLiteral("dashboard"),
         QStringLiteral("Dashboard"),
         QStringLiteral("#1E88E5"),
         true,
         {
             {QStringLiteral("Ringkasan Harian"),
              QStringLiteral("Dashboard menampilkan penjualan hari ini, jumlah transaksi, "
                             "pendapatan bersih, dan pengeluaran secara real-time.")},
             {QStringLiteral("Grafik Bulan Ini"),
              QStringLiteral("Grafik garis menampilkan tren penjualan, pendapatan bersih, dan "
                             "pengeluaran per hari dalam bulan berjalan.")},
             {QStringLiteral("Data Master"),
              QStringLiteral("Kartu Kategori, Produk, Member, dan Supplier bisa diklik langsung "
                             "untuk navigasi cepat ke halaman tersebut.")},
             {QStringLiteral("Velbo AI"),
              QStringLiteral("Tombol Velbo AI di pojok kanan bawah membuka asisten AI. Tanya soal "
                             "laba, stok, penjualan, atau hutang supplier kapan saja.")},
             {QStringLiteral("Refresh Data"),
              QStringLiteral("Klik ikon refresh di pojok kanan atas atau tarik layar ke bawah "
                             "untuk memperbarui semua data dashboard.")},
         }},
        {QStringLiteral("point_of_sale"),
         QStringLiteral("Kasir (Transaksi)"),
         QStringLiteral("#43A047"),
         false,
         {
             {QStringLiteral("Cari Produk"),
              QStringLiteral("Ketik nama produk di kolom pencarian atau scan barcode menggunakan "
                             "kamera. Produk yang cocok akan muncul di panel kanan.")},
             {QStringLiteral("Tambah ke Keranjang"),
              QStringLiteral("Klik produk di daftar kanan untuk menambahkannya ke keranjang. "
                             "Produk langsung masuk ke tabel di panel kiri.")},
             {QStringLiteral("Ubah Qty"),
              QStringLiteral("Klik angka qty di keranjang untuk mengetik jumlah langsung, atau "
                             "gunakan tombol + / - di samping angka.")},
             {QStringLiteral("Diskon Global"),
              QStringLiteral("Isi kolom Diskon di bagian bawah untuk memberikan potongan harga "
                             "keseluruhan transaksi.")},
             {QStringLiteral("Pilih Member"),
              QStringLiteral("Klik tombol Member untuk memilih pelanggan terdaftar. Transaksi akan "
                             "tercatat atas nama member tersebut.")},
             {QStringLiteral("Proses Transaksi"),
              QStringLiteral("Isi nominal Bayar lalu klik Proses. Sistem otomatis menghitung "
                             "kembalian dan menyimpan transaksi ke database.")},
             {QStringLiteral("Cetak Nota"),
              QStringLiteral("Setelah transaksi berhasil, klik Cetak Nota untuk mencetak struk ke "
                             "printer thermal 58mm atau printer lainnya.")},
             {QStringLiteral("Draft"),
              QStringLiteral("Klik Simpan Draft untuk menyimpan transaksi sementara. Draft bisa "
                             "dilanjutkan kapan saja dari tombol Muat Draft.")},
         }},
        {QStringLiteral("inventory_2"),
         QStringLiteral("Produk"),
         QStringLiteral("#FB8C00"),
         false,
         {
             {QStringLiteral("Tambah Produk"),
              QStringLiteral("Klik tombol Tambah Produk di pojok kanan atas. Isi nama, kategori, "
                             "harga beli, harga jual, dan stok awal.")},
             {QStringLiteral("Edit Produk"),
              QStringLiteral("Klik ikon pensil di baris produk untuk mengubah data. Semua "
                             "perubahan langsung tersimpan ke database lokal.")},
             {QStringLiteral("Hapus Produk"),
              QStringLiteral("Klik ikon tempat sampah lalu konfirmasi. Produk yang dihapus tidak "
                             "bisa dikembalikan.")},
             {QStringLiteral("Cetak Barcode"),
              QStringLiteral("Klik ikon QR di baris produk untuk mencetak label barcode. Bisa juga "
                             "pilih beberapa produk sekaligus dengan mode seleksi.")},
             {QStringLiteral("Filter & Pencarian"),
              QStringLiteral(
                  "Gunakan kolom pencarian untuk cari berdasarkan nama, kode, atau barcode. Filter "
                  "tersedia untuk stok habis, terlaris, dan kurang laku.")},
             {QStringLiteral("Stok Otomatis"),
              QStringLiteral("Stok berkurang otomatis saat transaksi penjualan, dan bertambah saat "
                             "pembelian stok baru diinput.")},
         }},
        {QStringLiteral("category"),
         QStringLiteral("Kategori"),
         QStringLiteral("#8E24AA"),
         false,
         {
             {QStringLiteral("Tambah Kategori"),
              QStringLiteral("Klik Tambah Kategori, isi nama kategori, lalu simpan. Kategori "
                             "digunakan untuk mengelompokkan produk.")},
             {QStringLiteral("Edit & Hapus"),
              QStringLiteral("Klik ikon pensil untuk edit nama, atau ikon tempat sampah untuk "
                             "hapus. Kategori yang masih dipakai produk tidak bisa dihapus.")},
             {QStringLiteral("Pencarian"),
              QStringLiteral(
                  "Gunakan kolom pencarian di atas daftar untuk menemukan kategori dengan cepat.")},
         }},
        {QStringLiteral("receipt_long"),
         QStringLiteral("Penjualan"),
         QStringLiteral("#00897B"),
         false,
         {
             {QStringLiteral("Riwayat Transaksi"),
              QStringLiteral("Tab Penjualan menampilkan semua transaksi yang sudah selesai. Klik "
                             "kartu transaksi untuk melihat detail item yang dibeli.")},
             {QStringLiteral("Cetak Ulang Nota"),
              QStringLiteral("Di detail transaksi, klik tombol Cetak untuk mencetak ulang nota "
                             "transaksi tersebut.")},
             {QStringLiteral("Return Barang"),
              QStringLiteral(
                  "Klik tombol Return di kartu transaksi untuk memproses pengembalian barang. "
                  "Pilih item dan jumlah yang dikembalikan, isi alasan, lalu proses.")},
             {QStringLiteral("Hapus Transaksi"),
              QStringLiteral("Klik Hapus di kartu transaksi untuk menghapus. Data akan dipindah ke "
                             "tab Dihapus sebagai riwayat.")},
             {QStringLiteral("Tab Return"),
              QStringLiteral("Tab Return menampilkan semua riwayat pengembalian barang beserta "
                             "detail item dan total refund.")},
             {QStringLiteral("Tab Dihapus"),
              QStringLiteral("Tab Dihapus menyimpan riwayat transaksi yang dihapus. Bisa "
                             "dikosongkan permanen dari tombol Kosongkan Semua.")},
         }},
        {QStringLiteral("assessment"),
         QStringLiteral("Laporan Laba Rugi"),
         QStringLiteral("#3949AB"),
         true,
         {
             {QStringLiteral("Pilih Periode"),
              QStringLiteral("Atur tanggal Dari dan Sampai lalu klik Tampilkan untuk memuat data "
                             "laporan sesuai rentang waktu yang dipilih.")},
             {QStringLiteral("Tab Laba Rugi"),
              QStringLiteral("Menampilkan ringkasan: penjualan bersih, HPP, laba kotor, "
                             "pengeluaran operasional, dan laba bersih akhir.")},
             {QStringLiteral("Tab Hutang Supplier"),
              QStringLiteral("Menampilkan daftar pembelian stok yang belum lunas beserta nama "
                             "supplier dan total hutang. Bisa ditandai lunas langsung dari sini.")},
             {QStringLiteral("Download PDF"),
              QStringLiteral(
                  "Klik Download PDF untuk mengekspor laporan lengkap ke file PDF. Tersedia "
                  "ringkasan eksekutif, perhitungan detail, dan tabel per hari.")},
         }},
        {QStringLiteral("people"),
         QStringLiteral("Member"),
         QStringLiteral("#F4511E"),
         true,
         {
             {QStringLiteral("Tambah Member"),
              QStringLiteral("Klik Tambah Member, isi nama dan nomor telepon (opsional). Kode "
                             "member dibuat otomatis oleh sistem.")},
             {QStringLiteral("Edit & Hapus"),
              QStringLiteral(
                  "Klik ikon pensil untuk edit data member, atau ikon tempat sampah untuk hapus.")},
             {QStringLiteral("Gunakan di Kasir"),
              QStringLiteral("Saat transaksi di kasir, klik tombol Member untuk memilih pelanggan. "
                             "Transaksi akan tercatat atas nama member tersebut.")},
         }},
        {QStringLiteral("local_shipping"),
         QStringLiteral("Supplier"),
         QStringLiteral("#6D4C41"),
         true,
         {
             {QStringLiteral("Tambah Supplier"),
              QStringLiteral("Klik Tambah Supplier, isi nama dan kontak. Supplier digunakan saat "
                             "mencatat pembelian stok baru.")},
             {QStringLiteral("Edit & Hapus"),
              QStringLiteral(
                  "Klik ikon pensil untuk edit, atau ikon tempat sampah untuk hapus supplier.")},
         }},
        {QStringLiteral("shopping_cart"),
         QStringLiteral("Pembelian Stok"),
         QStringLiteral("#00ACC1"),
         true,
         {
             {QStringLiteral("Catat Pembelian"),
              QStringLiteral("Klik Beli Stok Baru, pilih supplier, tambahkan produk beserta jumlah "
                             "dan harga beli, lalu pilih status Lunas atau Hutang.")},
             {QStringLiteral("Stok Otomatis Bertambah"),
              QStringLiteral("Setelah pembelian disimpan, stok produk yang dibeli otomatis "
                             "bertambah sesuai jumlah yang diinput.")},
             {QStringLiteral("Hutang Supplier"),
              QStringLiteral("Pembelian dengan status Hutang akan muncul di laporan Hutang "
                             "Supplier. Tandai lunas dari halaman Laporan tab Hutang Supplier.")},
             {QStringLiteral("Hapus Pembelian"),
              QStringLiteral("Klik ikon tempat sampah di baris pembelian. Stok akan dikembalikan "
                             "ke jumlah sebelum pembelian tersebut.")},
         }},
        {QStringLiteral("money_off"),
         QStringLiteral("Pengeluaran"),
         QStringLiteral("#E53935"),
         true,
         {
             {QStringLiteral("Catat Pengeluaran"),
              QStringLiteral("Klik Tambah Pengeluaran, isi deskripsi (misal: listrik, gaji, sewa) "
                             "dan nominal, lalu simpan.")},
             {QStringLiteral("Pengaruh ke Laporan"),
              QStringLiteral("Pengeluaran yang dicatat akan mengurangi laba bersih di laporan "
                             "keuangan bulan berjalan.")},
             {QStringLiteral("Edit & Hapus"),
              QStringLiteral(
                  "Klik ikon pensil untuk edit, atau ikon tempat sampah untuk hapus pengeluaran.")},
         }},
        {QStringLiteral("sync"),
         QStringLiteral("Sinkronisasi"),
         QStringLiteral("#039BE5"),
         true,
         {
             {QStringLiteral("Sync Otomatis (Background)"),
              QStringLiteral("Aplikasi otomatis sinkronisasi data ke server setiap 5 menit selama "
                             "ada koneksi internet. Tidak perlu tekan tombol apapun — transaksi "
                             "baru langsung dikirim ke server dalam 3 detik setelah dibuat.")},
             {QStringLiteral("Indikator Sync di AppBar"),
              QStringLiteral(
                  "Ikon awan di pojok kanan atas menunjukkan status sync:\n• 🔄 Berputar = sedang "
                  "sync\n• 🟠 Angka merah = ada transaksi belum ter-sync\n• 🟢 Centang = "
                  "semua "
                  "sudah tersinkron\n• 🔴 Awan off = sync terakhir gagal\nTap ikon tersebut untuk "
                  "melihat detail dan tombol Sync Sekarang.")},
             {QStringLiteral("Sync Saat Offline"),
              QStringLiteral("Saat tidak ada koneksi, transaksi tetap tersimpan di perangkat "
                             "lokal. Begitu koneksi kembali, semua data yang tertunda otomatis "
                             "dikirim ke server tanpa perlu tindakan manual.")},
             {QStringLiteral("Sync Sekarang (Manual)"),
              QStringLiteral("Buka menu Pengaturan → Sinkronisasi Data → Sync Sekarang untuk "
                             "memaksa sync segera. Ini berguna setelah banyak transaksi offline "
                             "atau setelah koneksi bermasalah.")},
             {QStringLiteral("Perbarui Master Data"),
              QStringLiteral(
                  "Gunakan tombol \"Perbarui Master Data\" di Pengaturan untuk mengambil data "
                  "produk, kategori, member, dan supplier terbaru dari server. Ini diperlukan saat "
                  "ada perubahan data master dari perangkat lain atau dari web admin.")},
             {QStringLiteral("Stok Selalu Sinkron"),
              QStringLiteral("Setiap kali sync berjalan, stok produk diperbarui dari server. Jadi "
                             "jika kasir lain di perangkat berbeda membuat penjualan, stok di "
                             "perangkat ini ikut berkurang otomatis.")},
             {QStringLiteral("Kirim Semua Data (Migrasi)"),
              QStringLiteral(
                  "Tombol \"Kirim Semua Data ke Server\" di Pengaturan digunakan untuk setup "
                  "perangkat baru atau migrasi data. Ini mengirim seluruh data lokal (produk, "
                  "kategori, member, supplier, dan semua transaksi) ke server sekaligus.")},
             {QStringLiteral("Backup Lokal"),
              QStringLiteral(
                  "Selain sync ke server, aktifkan Backup Otomatis di Pengaturan untuk menyimpan "
                  "salinan database ke file lokal (JSON/CSV/SQL). Backup berjalan saat app terbuka "
                  "— jika jadwal terlewat, backup langsung dijalankan saat app dibuka kembali.")},
         }},
        {QStringLiteral("auto_awesome"),
         QStringLiteral("Velbo AI"),
         QStringLiteral("#5E35B1"),
         false,
         {
             {QStringLiteral("Cara Akses"),
              QStringLiteral("Klik tombol Velbo AI di pojok kanan bawah dashboard (admin) atau "
                             "menu Velbo AI di top bar (kasir).")},
             {QStringLiteral("Contoh Pertanyaan"),
              QStringLiteral("Coba tanya: \"Berapa laba hari ini?\", \"Produk apa yang paling "
                             "laris bulan ini?\", \"Stok mana yang hampir habis?\", atau "
                             "\"Analisis keuangan lengkap hari ini\".")},
             {QStringLiteral("Tanya Harga Produk"),
              QStringLiteral("Sebutkan nama produk secara spesifik: \"Berapa harga jual Hollo "
                             "Galvalume 4x4?\" — AI akan mencari langsung dari database.")},
             {QStringLiteral("Konteks Percakapan"),
              QStringLiteral("AI mengingat percakapan sebelumnya dalam satu sesi. Bisa tanya "
                             "lanjutan tanpa mengulang konteks.")},
             {QStringLiteral("Bersihkan Chat"),
              QStringLiteral("Klik ikon refresh di pojok kanan atas chat untuk memulai percakapan "
                             "baru dari awal.")},
         }},
        {QStringLiteral("settings"),
         QStringLiteral("Pengaturan"),
         QStringLiteral("#546E7A"),
         true,
         {
             {QStringLiteral("Nama & Alamat Toko"),
              QStringLiteral("Isi nama perusahaan, alamat, dan nomor telepon. Data ini muncul di "
                             "header nota cetak dan laporan PDF.")},
             {QStringLiteral("Simpan Pengaturan"),
              QStringLiteral("Klik Simpan setelah mengubah data. Perubahan langsung berlaku di "
                             "seluruh aplikasi.")},
         }},
    };
    // Returning a reference is valid because `all` is static and lives until the program ends.
    // Callers all share this one list and cannot modify it.
    return all;
}

} // namespace guide_texts
